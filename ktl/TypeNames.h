// The type a user names on the command line: the name exactly as stored,
// else the one name that matches it with letter case ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "TypeTable.h"

namespace ktl {

// The first record of the type named; none, with the reason on standard
// error (the names that match with letter case ignored, where several do;
// else the nearest names), where it names no one type. The table holds
// its names' order.
std::optional<std::size_t> FindNamedType(const katalog::TTypeTable& table, const std::string& name);

}  // namespace ktl
