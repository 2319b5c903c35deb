// search --where FIELD OP VALUE: the table's filter the expressions make,
// each expression narrowing what the others let through.
#pragma once

#include <string>
#include <vector>

#include "TableQuery.h"

namespace ktl {

// FIELD is a column's field name, letter case ignored; OP one of =, !=, <,
// <=, >, >= and ~ (contains). TCommandFailure names the field or the
// expression where one is wrong.
katalog::TTableFilter FilterOfExpressions(const std::vector<std::string>& expressions);

// The column a --sort or --field names; TCommandFailure lists the fields
// where it names none.
std::size_t ColumnNamed(const std::string& option, const std::string& field);

}  // namespace ktl
