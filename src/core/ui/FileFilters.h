// The file dialogs' filters of the program's own filter lists.
#pragma once

#include <QStringList>

#include <string>

namespace kov {

// The file dialog's filters of a "Name (.X)|*.X|..." list, one per entry,
// in the list's order: the entry's name without the parenthesised part it
// ends with, then its patterns in parentheses, each in upper and lower case
// ("*.*" matches every file). Qt takes a filter's patterns from its last
// parentheses, so a name such as "Template File(.KPT)" given as it stands
// would match only a file named ".KPT": the box would list no template.
QStringList FileDialogFilters(const std::string& list);

}  // namespace kov
