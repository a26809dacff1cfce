#pragma once

#include <QString>

namespace orbitra {

// Spending category guessed from a bill's name; "Other" when no rule matches.
QString inferCategoryFromName(const QString &name);
// Document category guessed from a document's name; "General" when no rule matches.
QString inferDocumentCategory(const QString &name);
// Icon of a money category: a Material Symbols name, drawn outlined.
QString categoryIcon(const QString &category);

}  // namespace orbitra
