#include "core/payload.h"

#include "core/jsonform.h"

#include <array>
#include <optional>
#include <string>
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
        m_data.monthlyBudget = budgetOf(r);
        // The lists' keys never reach `rest`, and would never be unread members anyway.
        m_data.extra = r.unreadMembers();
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
    data.monthlyBudget = budgetOf(r);
    data.extra = r.unreadMembers();
    return data;
}

StoreData readPayload(std::string_view text)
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
