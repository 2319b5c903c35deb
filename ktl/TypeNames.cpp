/*
 * Finds the record a typed name means, or says on standard error why there is none. FindNamedType
 * takes an exact match first, then a match with letter case ignored if it is the only one. Several
 * such matches are listed for the user to choose from. With no match, NearestNames ranks the
 * table's names by their edit distance and up to three are suggested.
 */
#include "TypeNames.h"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "Escapes.h"
#include "Letters.h"

namespace ktl {
namespace {

// The edits from one text to another; stops counting past `most`.
std::size_t Distance(const std::string& from, const std::string& to, std::size_t most) {
    // Each edit changes the length by at most one, so the difference in length is a lower bound:
    // lengths 4 and 8 with most 2 give 3 at once, without filling a row.
    if ((from.size() > to.size() ? from.size() - to.size() : to.size() - from.size()) > most) {
        return most + 1;
    }
    // Two rows are enough. previous[column] holds the edits from the first row - 1 bytes of from
    // to the first column bytes of to.
    std::vector<std::size_t> previous(to.size() + 1);
    std::vector<std::size_t> current(to.size() + 1);
    for (std::size_t column = 0; column <= to.size(); ++column) {
        previous[column] = column;
    }
    for (std::size_t row = 1; row <= from.size(); ++row) {
        current[0] = row;
        std::size_t least = current[0];
        for (std::size_t column = 1; column <= to.size(); ++column) {
            const std::size_t change = from[row - 1] == to[column - 1] ? 0 : 1;
            current[column] = std::min(
                {previous[column] + 1, current[column - 1] + 1, previous[column - 1] + change});
            least = std::min(least, current[column]);
        }
        // The least value of a row never falls in later rows, so the final distance would be over
        // the limit too.
        if (least > most) {
            return most + 1;
        }
        // The finished row becomes previous, which is why the result is read from there; current
        // is overwritten in the next round.
        std::swap(previous, current);
    }
    return previous[to.size()];
}

// The names nearest the one asked for, letter case ignored: at most three,
// none further than a third of it.
std::vector<std::string> NearestNames(const katalog::TTypeTable& table, const std::string& asked) {
    const std::string folded = katalog::FoldedCase(asked);
    // Two edits are allowed however short the name is: 3 bytes give 2, 12 bytes give 4.
    const std::size_t most = std::max<std::size_t>(2, folded.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (std::size_t record = 0; record < table.Records(); ++record) {
        const std::string_view name = table.Name(record);
        const std::size_t distance = Distance(katalog::FoldedCase(name), folded, most);
        // A name stored in several records is kept once, so that repeats do not use up the three
        // places. Names that differ only in case stay separate.
        if (distance <= most && std::none_of(near.begin(), near.end(), [&](const auto& known) {
                return known.second == name;
            })) {
            near.emplace_back(distance, std::string(name));
        }
    }
    // Stable, so names equally far away keep their order in the table.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<std::string> nearest;
    for (std::size_t index = 0; index < near.size() && index < 3; ++index) {
        nearest.push_back(std::move(near[index].second));
    }
    return nearest;
}

void SayNames(const std::vector<std::string>& names, const char* before) {
    for (std::size_t index = 0; index < names.size(); ++index) {
        // Three names read as before, then A, B or C. An empty list writes nothing, not even
        // before.
        std::cerr << (index == 0                  ? before
                      : index + 1 == names.size() ? " or "
                                                  : ", ")
                  << Escaped(names[index]);
    }
}

}  // namespace

std::optional<std::size_t> FindNamedType(const katalog::TTypeTable& table,
                                         const std::string& name) {
    // Comes before the search without case, so that a name stored as both ab and AB can still be
    // picked by its exact spelling.
    if (const std::optional<std::size_t> exact = table.FindFirst(name)) {
        return exact;
    }
    const std::vector<std::size_t> alike = table.FindIgnoringCase(name);
    if (alike.size() == 1) {
        return alike.front();
    }
    const std::string file = Escaped(table.Catalogue().FileName);
    if (alike.size() > 1) {
        std::vector<std::string> names;
        for (const std::size_t record : alike) {
            names.emplace_back(table.Name(record));
        }
        std::cerr << "ktl: " << file << ": \"" << Escaped(name)
                  << "\" names several types with letter case ignored: ";
        SayNames(names, "");
        std::cerr << "; give one as it is stored\n";
        return std::nullopt;
    }
    std::cerr << "ktl: " << file << ": no type named \"" << Escaped(name) << "\"";
    const std::vector<std::string> nearest = NearestNames(table, name);
    SayNames(nearest, "; did you mean ");
    // Without suggestions SayNames has written nothing, so the line ends as a statement, not as a
    // question.
    std::cerr << (nearest.empty() ? "\n" : "?\n");
    return std::nullopt;
}

}  // namespace ktl
