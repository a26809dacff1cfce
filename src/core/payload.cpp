#include "core/payload.h"

#include "core/jsonread.h"

namespace orbitra {

namespace {

// Stored data nests five levels deep; anything far deeper is not ours and would only
// cost stack further on.
constexpr int maxDepth = 64;

}  // namespace

Json dataPayload(const StoreData &data)
{
    Json json = Json::object();
    json["bills"] = recordsJson(data.bills);
    json["reminders"] = recordsJson(data.reminders);
    json["documents"] = recordsJson(data.documents);
    json["vehicles"] = recordsJson(data.vehicles);
    json["expenses"] = recordsJson(data.expenses);
    json["incomeSources"] = recordsJson(data.incomeSources);
    json["savingsGoals"] = recordsJson(data.savingsGoals);
    json["monthlyBudget"] = data.monthlyBudget;
    return json;
}

std::string encodePayload(const StoreData &data)
{
    return dataPayload(data).dump();
}

Json parseJsonText(std::string_view text)
{
    try {
        return Json::parse(text, [](int depth, Json::parse_event_t, Json &) {
            if (depth > maxDepth)
                throw RecordError(QStringLiteral("JSON nests deeper than %1 levels").arg(maxDepth));
            return true;
        });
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
    return data;
}

StoreData readPayload(std::string_view text)
{
    return readPayloadObject(parseJsonText(text));
}

}  // namespace orbitra
