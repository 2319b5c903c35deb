/*
 * Splits each expression into a field, an operator and a value, checks that the three suit one
 * another, and folds them into one filter. FilterOfExpressions drives the steps: it finds the
 * operator, looks up the column, parses a number where one is needed, and passes the result to
 * Add, which moves a bound through Tighten or extends a list of values. The filter starts out
 * empty and is carried from one expression to the next, so two expressions on one column both
 * apply. The first expression found wrong throws TCommandFailure, and the filter built so far goes
 * with it.
 */
#include "WhereExpressions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Escapes.h"
#include "Failure.h"

namespace ktl {
namespace {

using katalog::Properties;
using katalog::TColumnFilter;
using katalog::TPropertyKind;

enum class TOperator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains };

struct TOperatorText {
    std::string_view Text;
    TOperator Operator;
};
// The two-character ones first, so that "<=" is not read as "<".
constexpr std::array<TOperatorText, 7> Operators{{{"!=", TOperator::NotEqual},
                                                  {"<=", TOperator::LessOrEqual},
                                                  {">=", TOperator::GreaterOrEqual},
                                                  {"=", TOperator::Equal},
                                                  {"<", TOperator::Less},
                                                  {">", TOperator::Greater},
                                                  {"~", TOperator::Contains}}};

// Cuts spaces only; a tab stays part of the text. The result is a view into the caller's
// characters, so it must not outlive them, and a text of spaces alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::string NumberFields() {
    std::string fields;
    for (const katalog::TProperty& column : Properties) {
        if (column.Kind == TPropertyKind::Number) {
            fields += fields.empty() ? "" : ", ";
            fields += column.Field;
        }
    }
    return fields;
}

// Whether a number's comma is followed by three digits alone, as "1,000":
// a thousand, or one with a fraction, as build refuses to guess too.
bool GroupsThousands(std::string_view number) {
    // For "1,000" the comma is at 1 and 5 - 1 - 1 = 3, so it counts as grouped; "1,5" leaves 1 and
    // does not. The digits themselves are not looked at here: the caller passes only values that
    // already parsed as numbers.
    const std::size_t comma = number.find(',');
    return comma != std::string_view::npos && number.size() - comma - 1 == 3;
}

// Since this does not return, callers may use an optional or an iterator right after the check
// that leads here.
[[noreturn]] void Refuse(const std::string& expression, const std::string& why) {
    throw TCommandFailure("--where '" + Escaped(expression) + "': " + why);
}

// The tighter of two bounds; at the same number, the excluding one.
void Tighten(std::optional<double>& bound, bool& excluded, double number, bool excluding,
             bool lower) {
    // A lower bound tightens upwards and an upper one downwards. After "> 3", ">= 5" makes the
    // bound 5 and no longer excluded, while ">= 3" leaves it at 3 and still excluded.
    if (!bound || (lower ? number > *bound : number < *bound)) {
        bound = number;
        excluded = excluding;
    } else if (number == *bound) {
        excluded = excluded || excluding;
    }
}

// The ordering cases dereference the number unchecked, so the caller must pass one with them. For
// Equal and NotEqual its presence decides between comparing numbers and comparing folded texts.
void Add(TColumnFilter& filter, TOperator op, const std::string& value,
         std::optional<double> number) {
    const std::string folded = katalog::FoldedCase(value);
    switch (op) {
        case TOperator::Equal:
            if (number) {
                // Equality is a range closed at both ends. "= 5" with "= 7" leaves From at 7 and
                // To at 5, which no number satisfies.
                Tighten(filter.From, filter.FromExcluded, *number, false, true);
                Tighten(filter.To, filter.ToExcluded, *number, false, false);
            } else if (filter.AnyOf.empty()) {
                filter.AnyOf.push_back(folded);
            } else if (std::find(filter.AnyOf.begin(), filter.AnyOf.end(), folded) ==
                       filter.AnyOf.end()) {
                // Equal to two values at once: none is. The value the
                // column must equal is also one it must not.
                filter.NoneOf.push_back(filter.AnyOf.front());
            }
            break;
        case TOperator::NotEqual:
            if (number) {
                // A single number left out cannot be expressed by the two bounds, so each one is
                // kept in a list of its own.
                filter.NotNumbers.push_back(*number);
            } else {
                filter.NoneOf.push_back(folded);
            }
            break;
        case TOperator::Less:
            Tighten(filter.To, filter.ToExcluded, *number, true, false);
            break;
        case TOperator::LessOrEqual:
            Tighten(filter.To, filter.ToExcluded, *number, false, false);
            break;
        case TOperator::Greater:
            Tighten(filter.From, filter.FromExcluded, *number, true, true);
            break;
        case TOperator::GreaterOrEqual:
            Tighten(filter.From, filter.FromExcluded, *number, false, true);
            break;
        case TOperator::Contains:
            filter.Contains.push_back(folded);
            break;
    }
}

}  // namespace

std::size_t ColumnNamed(const std::string& option, const std::string& field) {
    const std::optional<std::size_t> column = katalog::PropertyNamed(Trimmed(field));
    if (!column) {
        throw TCommandFailure(option + ": no field \"" + Escaped(field) + "\"; the fields are " +
                              katalog::PropertyFieldsText());
    }
    return *column;
}

katalog::TTableFilter FilterOfExpressions(const std::vector<std::string>& expressions) {
    katalog::TTableFilter filter;
    for (const std::string& expression : expressions) {
        // The first operator character ends the field, so later ones belong to the value: "F=a<b"
        // compares F with "a<b".
        const std::size_t at = expression.find_first_of("=!<>~");
        if (at == std::string::npos) {
            Refuse(expression, "no operator; FIELD OP VALUE takes =, !=, <, <=, >, >= or ~");
        }
        const auto op = std::find_if(Operators.begin(), Operators.end(), [&](const auto& known) {
            return std::string_view(expression).substr(at).starts_with(known.Text);
        });
        // Reached by a "!" without "=" after it: the search above stops at it, but no operator's
        // text matches there.
        if (op == Operators.end()) {
            Refuse(expression, "no operator; FIELD OP VALUE takes =, !=, <, <=, >, >= or ~");
        }
        const std::string field(Trimmed(std::string_view(expression).substr(0, at)));
        // Skips the whole operator: in "F <= 5" it starts at 2 and is two characters long, so the
        // value is taken from 4 on and trimmed to "5".
        const std::string value(Trimmed(std::string_view(expression).substr(at + op->Text.size())));
        const std::optional<std::size_t> column = katalog::PropertyNamed(field);
        if (!column) {
            Refuse(expression, "no field \"" + Escaped(field) + "\"; the fields are " +
                                   katalog::PropertyFieldsText());
        }
        const bool numbers = Properties[*column].Kind == TPropertyKind::Number;
        const bool ordering = op->Operator != TOperator::Equal &&
                              op->Operator != TOperator::NotEqual &&
                              op->Operator != TOperator::Contains;
        // This refusal, with the parse below, is what lets Add rely on a number for the ordering
        // operators.
        if (ordering && !numbers) {
            Refuse(expression, std::string(Properties[*column].Field) +
                                   " holds texts; <, <=, > and >= compare numbers only (" +
                                   NumberFields() + ")");
        }
        // Stays empty for a text column and for ~, which searches for the value as text even in a
        // column of numbers.
        std::optional<double> number;
        if (numbers && op->Operator != TOperator::Contains) {
            number = katalog::DecimalOf(value);
            if (!number) {
                Refuse(expression, "\"" + Escaped(value) + "\" is not a plain decimal number, " +
                                       "which " + std::string(Properties[*column].Field) +
                                       " holds");
            }
            if (GroupsThousands(value)) {
                Refuse(expression, "\"" + Escaped(value) +
                                       "\" may group thousands or be a fraction: write it "
                                       "without the comma, or with a point");
            }
        }
        Add(filter.Columns[*column], op->Operator, value, number);
    }
    return filter;
}

}  // namespace ktl
