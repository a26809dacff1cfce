#include "core/payload.h"

#include "core/jsonform.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace orbitra {

namespace {

// The budget is the payload's own: one that is not a number makes the payload unreadable.
double budgetOf(const FieldReader &r)
{
    const Json *value = r.find("monthlyBudget");
    if (!value)
        return 0;
    if (!value->is_number())
        r.fail("monthlyBudget", "is not a number");
    return value->get<double>();
}

// The payload's own values beside the lists, then the members this version does not read.
// Category limits that cannot be read are kept as they were written (with the unread
// members) rather than taking the records with them.
void readSettings(const FieldReader &r, StoreData &data)
{
    data.monthlyBudget = budgetOf(r);
    data.categoryBudgets = r.keptRecords<CategoryBudget>("categoryBudgets");
    data.extra = r.unreadMembers();
}

// Stored data nests five levels deep; anything far deeper is not ours and would only
// cost stack further on.
constexpr int maxDepth = 64;

struct StoredFields {
    template <typename Writer>
    static void write(const StoreData &data, Writer &w)
    {
        w.field("bills", data.bills);
        w.field("reminders", data.reminders);
        w.field("documents", data.documents);
        w.field("vehicles", data.vehicles);
        w.field("expenses", data.expenses);
        w.field("incomeSources", data.incomeSources);
        w.field("savingsGoals", data.savingsGoals);
        w.field("monthlyBudget", data.monthlyBudget);
        if (!data.categoryBudgets.isEmpty())
            w.field("categoryBudgets", data.categoryBudgets);
    }
};

// Builds the tree from the parser's events, as Json::parse does, with two differences:
// nesting deeper than maxDepth is refused as it is met, and each object or array is made
// once, at its final size, from members gathered on a stack. Json::parse grows ordered
// objects member by member, and every regrowth copies the members parsed so far, deep
// trees included; building whole containers halves the time of a large payload.
//
// Reading a payload, it never holds the whole tree: each element of one of the seven
// lists becomes its record as soon as its object closes, and its small tree is freed
// there, so that the next record reuses that memory while it is still in the cache. The
// whole tree of a large household is several times its text, and touching that much
// fresh memory, then freeing it, cost more than the parse. The payload's other members (the
// budget, a newer version's lists) and anything that is not a payload become trees as
// before. Faults are only noted while the text is read and thrown in the order
// readPayloadObject meets them, so that a payload gives the same error either way.
class TreeBuilder {
public:
    explicit TreeBuilder(bool payload = false) : m_payload(payload) {}

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &) { return value(v); }
    bool string(Json::string_t &v) { return value(std::move(v)); }
    bool binary(Json::binary_t &v) { return value(std::move(v)); }

    bool start_object(std::size_t)
    {
        // Only the top-level object is a payload.
        return open(m_payload && m_frames.empty() && m_values.empty());
    }

    bool start_array(std::size_t)
    {
        checkDepth();
        if (m_pendingList >= 0 && m_frames.back().payloadObject) {
            m_frames.push_back({m_values.size(), m_keys.size(), m_pendingList, false});
            m_lists[size_t(m_pendingList)].kind = ListState::Kind::Streamed;
            m_pendingList = -1;
            return true;
        }
        return open(false);
    }

    bool key(Json::string_t &k)
    {
        checkDepth();
        if (m_frames.back().payloadObject) {
            if (const int list = listIndex(k); list >= 0) {
                // A repeated key takes its last value: what an earlier one gave is dropped.
                resetList(list);
                m_pendingList = list;
                return true;
            }
        }
        m_keys.push_back(std::move(k));
        return true;
    }

    bool end_array()
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        if (frame.list >= 0)
            return true;  // its records are in m_data already
        Json array(Json::value_t::array);
        Json::array_t &items = array.get_ref<Json::array_t &>();
        items.reserve(m_values.size() - frame.values);
        for (auto it = m_values.begin() + qsizetype(frame.values); it != m_values.end(); ++it)
            items.push_back(std::move(*it));
        m_values.resize(frame.values);
        return finished(std::move(array));
    }

    bool end_object()
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        const size_t count = m_values.size() - frame.values;
        Json object(Json::value_t::object);
        Json::object_t &members = object.get_ref<Json::object_t &>();
        members.reserve(count);
        // A repeated key keeps its first place and takes its last value, as in Json::parse.
        // Stored records have a dozen keys; only a large object is worth a hash.
        std::unordered_map<std::string_view, size_t> places;
        if (count > 32)
            places.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            std::string &name = m_keys[frame.keys + i];
            Json &member = m_values[frame.values + i];
            Json *earlier = nullptr;
            if (count > 32) {
                if (const auto found = places.find(name); found != places.end())
                    earlier = &(members.begin() + qsizetype(found->second))->second;
            } else {
                for (auto &[known, knownValue] : members) {
                    if (known == name) {
                        earlier = &knownValue;
                        break;
                    }
                }
            }
            if (earlier) {
                *earlier = std::move(member);
                continue;
            }
            members.emplace_back(std::move(name), std::move(member));
            if (count > 32)
                places.emplace(members.back().first, members.size() - 1);  // reserved: keys stay put
        }
        m_keys.resize(frame.keys);
        m_values.resize(frame.values);
        return finished(std::move(object));
    }

    template <typename Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &error)
    {
        throw error;
    }

    Json take()
    {
        Q_ASSERT(m_values.size() == 1 && m_frames.empty());
        return std::move(m_values.back());
    }

    // After the whole text parsed: the payload, or the fault readPayloadObject would
    // have met first.
    StoreData takePayload()
    {
        const Json rest = take();  // the budget and the members this version does not read
        const FieldReader r(rest, "Payload");
        for (size_t list = 0; list < m_lists.size(); ++list) {
            const ListState &state = m_lists[list];
            if (state.error)
                throw *state.error;
            if (state.kind == ListState::Kind::Other && !state.other.is_null())
                r.fail(listKeys[list], "not a list");  // the wording records() has
        }
        // The lists' keys never reach `rest`, and would never be unread members anyway.
        readSettings(r, m_data);
        return std::move(m_data);
    }

private:
    static constexpr std::array<const char *, 7> listKeys = {
            "bills", "reminders", "documents", "vehicles", "expenses", "incomeSources", "savingsGoals"};

    struct Frame {
        size_t values;
        size_t keys;
        int list = -1;               // the payload list whose elements this array holds
        bool payloadObject = false;  // the payload itself
    };

    // A list of the payload as its key was last met.
    struct ListState {
        enum class Kind { Absent, Streamed, Other } kind = Kind::Absent;
        Json other;                       // the value, when it is not an array
        std::optional<RecordError> error;  // the first element that could not be read
    };

    static int listIndex(const std::string &key)
    {
        for (size_t i = 0; i < listKeys.size(); ++i) {
            if (key == listKeys[i])
                return int(i);
        }
        return -1;
    }

    void resetList(int list)
    {
        m_lists[size_t(list)] = ListState{};
        switch (list) {
        case 0: m_data.bills.clear(); break;
        case 1: m_data.reminders.clear(); break;
        case 2: m_data.documents.clear(); break;
        case 3: m_data.vehicles.clear(); break;
        case 4: m_data.expenses.clear(); break;
        case 5: m_data.incomeSources.clear(); break;
        case 6: m_data.savingsGoals.clear(); break;
        }
    }

    template <typename Record>
    static void append(QList<Record> &records, const Json &element)
    {
        records.append(Record::fromJson(element));
    }

    // One element of a payload list, as readPayloadObject reads it.
    void addRecord(int list, const Json &element)
    {
        ListState &state = m_lists[size_t(list)];
        if (state.error)
            return;  // the list is unreadable already; the rest of it is only parsed
        try {
            if (!element.is_object())
                throw fieldError("Payload", listKeys[size_t(list)], "holds an element that is not an object");
            switch (list) {
            case 0: append(m_data.bills, element); break;
            case 1: append(m_data.reminders, element); break;
            case 2: append(m_data.documents, element); break;
            case 3: append(m_data.vehicles, element); break;
            case 4: append(m_data.expenses, element); break;
            case 5: append(m_data.incomeSources, element); break;
            case 6: append(m_data.savingsGoals, element); break;
            }
        } catch (const RecordError &error) {
            state.error = error;
        }
    }

    // The same limit, met at the same point of the text, as the parser callback that
    // counted open containers used to set it.
    void checkDepth() const
    {
        if (m_frames.size() > size_t(maxDepth))
            throw RecordError(QStringLiteral("JSON nests deeper than %1 levels").arg(maxDepth));
    }

    template <typename Value>
    bool value(Value &&v)
    {
        checkDepth();
        return finished(Json(std::forward<Value>(v)));
    }

    // A value is complete: it goes to its container, or becomes a record or a list.
    bool finished(Json &&v)
    {
        if (!m_frames.empty()) {
            const Frame &top = m_frames.back();
            if (top.list >= 0) {
                addRecord(top.list, v);
                return true;
            }
            if (m_pendingList >= 0 && top.payloadObject) {
                ListState &state = m_lists[size_t(m_pendingList)];
                state.kind = ListState::Kind::Other;
                state.other = std::move(v);
                m_pendingList = -1;
                return true;
            }
        }
        m_values.push_back(std::move(v));
        return true;
    }

    bool open(bool payloadObject)
    {
        checkDepth();
        m_frames.push_back({m_values.size(), m_keys.size(), -1, payloadObject});
        return true;
    }

    const bool m_payload;
    std::vector<Json> m_values;  // finished values of every open container, in order
    std::vector<std::string> m_keys;
    std::vector<Frame> m_frames;  // one per open container
    int m_pendingList = -1;       // the list whose key was just met in the payload
    std::array<ListState, 7> m_lists;
    StoreData m_data;
};


// The payload straight from the bytes with simdjson's on-demand parser: each record's object
// becomes its small tree and then its record, as above, but the text is tokenised in bulk and
// every string is unescaped once into its final std::string. It reads only what it is sure
// to read as TreeBuilder does; anything else (a fault of any kind, whitespace or control
// bytes, deep nesting, a very large object, a number beyond 64 bits) is left to TreeBuilder,
// which then gives the result or the error exactly as before.
class OnDemandReader {
public:
    std::optional<StoreData> read(simdjson::padded_string_view text)
    {
        // A byte below 0x20 is never in the compact text we write; simdjson lets some of them
        // through inside strings, so such a payload goes the careful way.
        if (hasControlBytes(text))
            return std::nullopt;
        try {
            return readChecked(text);
        } catch (const ScanHandOver &) {
            return std::nullopt;
        } catch (const RecordError &) {
            return std::nullopt;
        }
    }

private:
    static bool hasControlBytes(std::string_view text)
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
        unsigned char below = 0;
        // Branch-free so that the compiler vectorises it.
        for (size_t i = 0; i < text.size(); ++i)
            below |= (unsigned char)(bytes[i] < 0x20);
        return below != 0;
    }

    template <typename T>
    static T take(simdjson::simdjson_result<T> &&result)
    {
        T value;
        if (std::move(result).get(value) != simdjson::SUCCESS)
            throw ScanHandOver{};
        return value;
    }

    static constexpr int depthLimit = 32;  // well inside TreeBuilder's; stored data nests five
    static constexpr size_t membersLimit = 64;  // every record has fewer

    Json valueOf(simdjson::ondemand::value value, int depth)
    {
        using simdjson::ondemand::json_type;
        switch (take(value.type())) {
        case json_type::object: return objectOf(take(value.get_object()), depth + 1);
        case json_type::array: {
            if (depth + 1 > depthLimit)
                throw ScanHandOver{};
            Json array(Json::value_t::array);
            Json::array_t &items = array.get_ref<Json::array_t &>();
            for (auto element : take(value.get_array()))
                items.push_back(valueOf(take(std::move(element)), depth + 1));
            return array;
        }
        case json_type::string: return Json(std::string(take(value.get_string())));
        case json_type::boolean: return Json(take(value.get_bool()));
        case json_type::null:
            if (!take(value.is_null()))
                throw ScanHandOver{};
            return Json(nullptr);
        case json_type::number: {
            // As nlohmann reads numbers: a whole number is unsigned unless it has a sign.
            if (take(value.is_integer())) {
                if (value.raw_json_token().front() == '-')
                    return Json(Json::number_integer_t(take(value.get_int64())));
                return Json(Json::number_unsigned_t(take(value.get_uint64())));
            }
            const double number = take(value.get_double());
            if (!std::isfinite(number))
                throw ScanHandOver{};
            return Json(number);
        }
        }
        throw ScanHandOver{};
    }

    // A repeated key keeps its first place and takes its last value, as in TreeBuilder.
    static void addMember(Json::object_t &members, std::string_view key, Json &&value)
    {
        for (auto &[known, knownValue] : members) {
            if (known == key) {
                knownValue = std::move(value);
                return;
            }
        }
        if (members.size() >= membersLimit)
            throw ScanHandOver{};
        members.emplace_back(std::string(key), std::move(value));
    }

    Json objectOf(simdjson::ondemand::object object, int depth)
    {
        if (depth > depthLimit)
            throw ScanHandOver{};
        Json result(Json::value_t::object);
        Json::object_t &members = result.get_ref<Json::object_t &>();
        members.reserve(16);
        for (auto field : object) {
            simdjson::ondemand::field member = take(std::move(field));
            const std::string_view key = take(member.unescaped_key());
            addMember(members, key, valueOf(member.value(), depth));
        }
        return result;
    }

    // A record's object, and everything in it, into m_scanned, without a tree or a copy of
    // its texts: they stay in the parser's buffer until the next payload is read.
    ScannedValue scan(simdjson::ondemand::value value, int depth)
    {
        using simdjson::ondemand::json_type;
        ScannedValue result;
        switch (take(value.type())) {
        case json_type::object: {
            if (depth + 1 > depthLimit)
                throw ScanHandOver{};
            const size_t mark = m_memberStack.size();
            for (auto field : take(value.get_object())) {
                simdjson::ondemand::field member = take(std::move(field));
                const std::string_view key = take(member.unescaped_key());
                const ScannedValue memberValue = scan(member.value(), depth + 1);
                m_memberStack.push_back({key, memberValue});
            }
            result.kind = ScannedValue::Kind::Object;
            result.first = quint32(m_scanned.members.size());
            result.count = quint32(m_memberStack.size() - mark);
            m_scanned.members.insert(m_scanned.members.end(), m_memberStack.begin() + qsizetype(mark),
                                     m_memberStack.end());
            m_memberStack.resize(mark);
            return result;
        }
        case json_type::array: {
            if (depth + 1 > depthLimit)
                throw ScanHandOver{};
            const size_t mark = m_elementStack.size();
            for (auto element : take(value.get_array())) {
                const ScannedValue elementValue = scan(take(std::move(element)), depth + 1);
                m_elementStack.push_back(elementValue);
            }
            result.kind = ScannedValue::Kind::Array;
            result.first = quint32(m_scanned.elements.size());
            result.count = quint32(m_elementStack.size() - mark);
            m_scanned.elements.insert(m_scanned.elements.end(), m_elementStack.begin() + qsizetype(mark),
                                      m_elementStack.end());
            m_elementStack.resize(mark);
            return result;
        }
        case json_type::string:
            result.kind = ScannedValue::Kind::Text;
            result.text = take(value.get_string());
            return result;
        case json_type::boolean:
            result.kind = ScannedValue::Kind::Boolean;
            result.boolean = take(value.get_bool());
            return result;
        case json_type::null:
            if (!take(value.is_null()))
                throw ScanHandOver{};
            return result;
        case json_type::number:
            // As nlohmann reads numbers: a whole number is unsigned unless it has a sign.
            if (take(value.is_integer())) {
                if (value.raw_json_token().front() == '-') {
                    result.kind = ScannedValue::Kind::Integer;
                    result.integer = take(value.get_int64());
                } else {
                    result.kind = ScannedValue::Kind::Unsigned;
                    result.whole = take(value.get_uint64());
                }
                return result;
            }
            result.kind = ScannedValue::Kind::Float;
            result.number = take(value.get_double());
            if (!std::isfinite(result.number))
                throw ScanHandOver{};
            return result;
        }
        throw ScanHandOver{};
    }

    // The elements of one list, each a record.
    template <typename Record>
    void readElements(QList<Record> &records, simdjson::ondemand::array array)
    {
        for (auto element : array) {
            simdjson::ondemand::value item = take(std::move(element));
            if (take(item.type()) != simdjson::ondemand::json_type::object)
                throw ScanHandOver{};
            // Each record reuses the memory of the one before.
            m_scanned.members.clear();
            m_scanned.elements.clear();
            const ScannedValue object = scan(item, 2);
            Record record;
            readRecord(ScannedReader(m_scanned, object), record);
            records.append(std::move(record));
        }
    }

    static constexpr std::array<std::string_view, 7> listKeys = {
            "bills", "reminders", "documents", "vehicles", "expenses", "incomeSources", "savingsGoals"};

    // One occurrence of a list in the payload. One that a later occurrence replaced is still
    // read, for a fault in it is a fault of the payload.
    struct ListPlace {
        size_t list = 0;
        bool replaced = false;
        size_t elements = 0;
    };

    // A run of a list's elements, read as an array of its own on whichever thread is free.
    struct Chunk {
        size_t place = 0;
        size_t list = 0;
        std::string_view text;  // from the first element's start to the last one's end
        size_t count = 0;
        StoreData records;  // the list's own member holds what was read
        bool read = false;
        std::exception_ptr failure;  // anything but a hand-over (no memory)
    };

    // Runs handed from the pass that finds them to the threads that read them, in order.
    class ChunkQueue {
    public:
        void push(Chunk &&chunk)
        {
            {
                const std::lock_guard lock(m_mutex);
                m_chunks.push_back(std::move(chunk));
            }
            m_more.notify_one();
        }
        void close()
        {
            {
                const std::lock_guard lock(m_mutex);
                m_closed = true;
            }
            m_more.notify_all();
        }
        // The next run to read, or nullptr once the queue is closed and empty.
        Chunk *take()
        {
            std::unique_lock lock(m_mutex);
            m_more.wait(lock, [this] { return m_next < m_chunks.size() || m_closed; });
            return m_next < m_chunks.size() ? &m_chunks[m_next++] : nullptr;
        }
        // Only once every thread is done with it.
        std::deque<Chunk> &chunks() { return m_chunks; }

    private:
        std::mutex m_mutex;
        std::condition_variable m_more;
        std::deque<Chunk> m_chunks;  // a deque: a run being read stays put as more come
        size_t m_next = 0;
        bool m_closed = false;
    };

    template <typename Body>
    static void withList(StoreData &data, size_t list, Body body)
    {
        switch (list) {
        case 0: body(data.bills); break;
        case 1: body(data.reminders); break;
        case 2: body(data.documents); break;
        case 3: body(data.vehicles); break;
        case 4: body(data.expenses); break;
        case 5: body(data.incomeSources); break;
        case 6: body(data.savingsGoals); break;
        }
    }

    // The run's elements, copied between brackets into buffer with simdjson's padding.
    void readChunk(Chunk &chunk, std::string &buffer)
    {
        buffer.clear();
        buffer.reserve(chunk.text.size() + 2 + simdjson::SIMDJSON_PADDING);
        buffer += '[';
        buffer += chunk.text;
        buffer += ']';
        const size_t length = buffer.size();
        buffer.append(simdjson::SIMDJSON_PADDING, ' ');
        try {
            simdjson::ondemand::document document =
                    take(m_parser.iterate(simdjson::padded_string_view(buffer.data(), length, buffer.size())));
            simdjson::ondemand::array array = take(document.get_array());
            withList(chunk.records, chunk.list, [&](auto &records) {
                records.reserve(qsizetype(chunk.count));
                readElements(records, array);
                // The same elements the first pass found, no more and no fewer.
                if (size_t(records.size()) != chunk.count)
                    throw ScanHandOver{};
            });
            const char *after = nullptr;
            if (document.current_location().get(after) == simdjson::SUCCESS)
                throw ScanHandOver{};
            chunk.read = true;
        } catch (const ScanHandOver &) {
        } catch (const RecordError &) {
        } catch (...) {
            chunk.failure = std::current_exception();
        }
    }

    static void readQueued(ChunkQueue &queue)
    {
        SharedTexts sharing;  // per thread
        OnDemandReader reader;
        std::string buffer;
        while (Chunk *chunk = queue.take())
            reader.readChunk(*chunk, buffer);
    }

    static constexpr size_t threadFrom = 256 * 1024;

    // The lists do not depend on each other, nor do the runs of one list: while one pass
    // finds the runs, of about equal size, as many threads as help read them, each taking the
    // next run left, and the runs are joined in order. Loading is mostly making records; the
    // runs keep the threads busy to the end whatever the lists' sizes, and each parser's
    // index stays the size of a run.
    StoreData readChecked(simdjson::padded_string_view text)
    {
        const size_t helpers =
                text.size() < threadFrom ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        const size_t target = std::max<size_t>(64 * 1024, text.size() / (helpers * 4));
        ChunkQueue queue;
        std::vector<std::thread> threads;
        // Whatever happens, no thread outlives the queue.
        struct Joiner {
            ChunkQueue &queue;
            std::vector<std::thread> &threads;
            ~Joiner()
            {
                queue.close();
                for (std::thread &thread : threads)
                    thread.join();
            }
        } joiner{queue, threads};
        for (size_t i = 1; i < helpers; ++i) {
            try {
                threads.emplace_back(readQueued, std::ref(queue));
            } catch (const std::system_error &) {
                break;  // no more threads to be had: the others do the rest
            }
        }
        std::vector<ListPlace> places;
        Json rest(Json::value_t::object);
        findLists(text, places, rest, queue, target);
        // The whole text's index is as large as the text: it goes before this thread reads.
        m_parser = simdjson::ondemand::parser();
        queue.close();
        readQueued(queue);
        for (std::thread &thread : threads)
            thread.join();
        threads.clear();

        StoreData data;
        for (Chunk &chunk : queue.chunks()) {
            if (chunk.failure)
                std::rethrow_exception(chunk.failure);
            if (!chunk.read)
                throw ScanHandOver{};
        }
        for (Chunk &chunk : queue.chunks()) {
            const ListPlace &place = places[chunk.place];
            if (place.replaced)
                continue;
            withList(data, chunk.list, [&](auto &records) {
                withList(chunk.records, chunk.list, [&](auto &part) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(records)>, std::decay_t<decltype(part)>>) {
                        if (records.isEmpty())
                            records.reserve(qsizetype(place.elements));
                        records.append(std::move(part));
                    }
                });
            });
        }
        const FieldReader r(rest, "Payload");
        readSettings(r, data);
        return data;
    }

    // Where each list's runs of elements lie, queued as they are found, and the payload's
    // other members as a tree.
    void findLists(simdjson::padded_string_view text, std::vector<ListPlace> &places, Json &rest, ChunkQueue &queue,
                   size_t target)
    {
        simdjson::ondemand::document document = take(m_parser.iterate(text));
        simdjson::ondemand::object payload = take(document.get_object());
        Json::object_t &restMembers = rest.get_ref<Json::object_t &>();
        std::array<std::optional<size_t>, 7> current;  // the place each list has now
        for (auto field : payload) {
            simdjson::ondemand::field member = take(std::move(field));
            const std::string_view key = take(member.unescaped_key());
            simdjson::ondemand::value value = member.value();
            const auto found = std::find(listKeys.begin(), listKeys.end(), key);
            if (found == listKeys.end()) {
                addMember(restMembers, key, valueOf(value, 1));
                continue;
            }
            const size_t list = size_t(found - listKeys.begin());
            // A repeated key takes its last value.
            if (current[list]) {
                places[*current[list]].replaced = true;
                current[list].reset();
            }
            const simdjson::ondemand::json_type type = take(value.type());
            if (type == simdjson::ondemand::json_type::null && take(value.is_null()))
                continue;  // no list
            if (type != simdjson::ondemand::json_type::array)
                throw ScanHandOver{};
            const size_t placeIndex = places.size();
            places.push_back({list, false, 0});
            Chunk run;
            const auto hand = [&] {
                if (run.count == 0)
                    return;
                run.place = placeIndex;
                run.list = list;
                places[placeIndex].elements += run.count;
                queue.push(std::move(run));
                run = Chunk{};
            };
            for (auto element : take(value.get_array())) {
                simdjson::ondemand::value item = take(std::move(element));
                if (take(item.type()) != simdjson::ondemand::json_type::object)
                    throw ScanHandOver{};
                const std::string_view object = take(take(item.get_object()).raw_json());
                run.text = run.count == 0 ? object
                                          : std::string_view(run.text.data(),
                                                             size_t(object.data() + object.size() - run.text.data()));
                ++run.count;
                if (run.text.size() >= target)
                    hand();
            }
            hand();
            current[list] = placeIndex;
        }
        // Still in bounds after the payload's object: something follows it.
        const char *after = nullptr;
        if (document.current_location().get(after) == simdjson::SUCCESS)
            throw ScanHandOver{};
    }

    simdjson::ondemand::parser m_parser;
    ScannedValues m_scanned;
    std::vector<ScannedMember> m_memberStack;  // members of the objects still open
    std::vector<ScannedValue> m_elementStack;  // elements of the arrays still open
};

}  // namespace

Json dataPayload(const StoreData &data)
{
    return jsonTreeOf<StoredFields>(data);
}

QByteArray payloadBytesOf(const StoreData &data)
{
    const std::string text = encodePayload(data);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string encodePayload(const StoreData &data)
{
    std::string text;
    // Generously more than a household needs: the pages never written are never touched,
    // while regrowing would copy everything written so far.
    const qsizetype records = data.bills.size() + data.reminders.size() + data.documents.size()
                              + data.vehicles.size() + data.expenses.size() + data.incomeSources.size()
                              + data.savingsGoals.size();
    qsizetype history = 0;
    for (const Bill &bill : data.bills)
        history += bill.paymentHistory.size();
    for (const IncomeSource &source : data.incomeSources)
        history += source.receipts.size();
    for (const SavingsGoal &goal : data.savingsGoals)
        history += goal.contributions.size();
    for (const Vehicle &vehicle : data.vehicles)
        history += vehicle.serviceEntries.size();
    text.reserve(size_t(records) * 1024 + size_t(history) * 256 + 256);
    appendJsonTextOf<StoredFields>(text, data);
    return text;
}

void encodePayloadInPieces(const StoreData &data, const std::function<void(std::string_view)> &sink, size_t piece)
{
    std::string text;
    text.reserve(piece + piece / 4);
    const std::function<void()> handOn = [&] {
        if (text.size() >= piece) {
            sink(text);
            text.clear();
        }
    };
    JsonTextWriter writer(text, &data.extra);
    writer.setAfterRecord(&handOn);
    StoredFields::write(data, writer);
    writer.members(data.extra);
    writer.close();
    sink(text);
}

Json parseJsonText(std::string_view text)
{
    try {
        TreeBuilder builder;
        Json::sax_parse(text, &builder);
        return builder.take();
    } catch (const Json::exception &error) {
        throw RecordError(QString::fromUtf8(error.what()));
    }
}

StoreData readPayloadObject(const Json &payload)
{
    const FieldReader r(payload, "Payload");
    StoreData data;
    data.bills = r.records<Bill>("bills");
    data.reminders = r.records<OrbitraReminder>("reminders");
    data.documents = r.records<OrbitraDocument>("documents");
    data.vehicles = r.records<Vehicle>("vehicles");
    data.expenses = r.records<DailyExpense>("expenses");
    data.incomeSources = r.records<IncomeSource>("incomeSources");
    data.savingsGoals = r.records<SavingsGoal>("savingsGoals");
    readSettings(r, data);
    return data;
}

std::optional<StoreData> readPayloadOnDemand(std::string_view text, size_t capacity)
{
    SharedTexts sharing;
    OnDemandReader reader;
    if (capacity >= text.size() + simdjson::SIMDJSON_PADDING)
        return reader.read(simdjson::padded_string_view(text.data(), text.size(), capacity));
    const simdjson::padded_string padded(text);
    return reader.read(padded);
}

StoreData readPayload(std::string_view text, size_t capacity)
{
    if (std::optional<StoreData> data = readPayloadOnDemand(text, capacity))
        return std::move(*data);
    return readPayloadWithTrees(text);
}

StoreData readPayloadWithTrees(std::string_view text)
{
    SharedTexts sharing;
    TreeBuilder builder(true);
    try {
        Json::sax_parse(text, &builder);
    } catch (const Json::exception &error) {
        throw RecordError(QString::fromUtf8(error.what()));
    }
    return builder.takePayload();
}

}  // namespace orbitra
