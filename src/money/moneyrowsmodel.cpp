#include "money/moneyrowsmodel.h"

namespace orbitra {

// Made once here rather than in every file that lists money rows.
template class RowList<MoneyRow>;

}  // namespace orbitra
