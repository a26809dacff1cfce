#include "core/store.h"

#include <cmath>

namespace orbitra {

QCoro::Task<> OrbitraStore::setMonthlyBudget(double amount)
{
    // Only finite amounts can be stored; a negative one means no budget.
    m_data.monthlyBudget = std::isfinite(amount) && amount > 0 ? amount : 0;
    emit changed();
    co_await save();
}

}  // namespace orbitra
