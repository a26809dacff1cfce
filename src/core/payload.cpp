#include "core/payload.h"

#include "core/jsonread.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace orbitra {

namespace {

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
class TreeBuilder {
public:
    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &) { return value(v); }
    bool string(Json::string_t &v) { return value(std::move(v)); }
    bool binary(Json::binary_t &v) { return value(std::move(v)); }

    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }

    bool key(Json::string_t &k)
    {
        checkDepth();
        m_keys.push_back(std::move(k));
        return true;
    }

    bool end_array()
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        Json array(Json::value_t::array);
        Json::array_t &items = array.get_ref<Json::array_t &>();
        items.reserve(m_values.size() - frame.values);
        for (auto it = m_values.begin() + qsizetype(frame.values); it != m_values.end(); ++it)
            items.push_back(std::move(*it));
        m_values.resize(frame.values);
        m_values.push_back(std::move(array));
        return true;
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
        m_values.push_back(std::move(object));
        return true;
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

private:
    struct Frame {
        size_t values;
        size_t keys;
    };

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
        m_values.emplace_back(std::forward<Value>(v));
        return true;
    }

    bool open()
    {
        checkDepth();
        m_frames.push_back({m_values.size(), m_keys.size()});
        return true;
    }

    std::vector<Json> m_values;  // finished values of every open container, in order
    std::vector<std::string> m_keys;
    std::vector<Frame> m_frames;  // one per open container
};

}  // namespace

Json dataPayload(const StoreData &data)
{
    return jsonTreeOf<StoredFields>(data);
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
    data.monthlyBudget = r.amount("monthlyBudget", 0);
    data.extra = r.unreadMembers();
    return data;
}

StoreData readPayload(std::string_view text)
{
    return readPayloadObject(parseJsonText(text));
}

}  // namespace orbitra
