/*
 * Builds the page as two strings that go before and after its data. The first ends inside an open
 * script element, the caller writes the JSON there, and the second closes that element and adds
 * the page's script and the body. Both halves must be asked for in the same language: the first
 * sets the document's language, the second picks the labels. Fixed texts pass through Markup on
 * their way in, while the style and the script go in as they are.
 */
#include "PageMarkup.h"

#include "Choices.h"
#include "PageAssets.h"
#include "PropertySheet.h"
#include "Texts.h"

namespace ktl {
namespace {

// A line of the maker block with its address as a link: the text after
// its label ("tel.: ", "e-mail: "), or all of it; the text is unchanged.
std::string Linked(std::string_view line, std::string_view scheme) {
    std::size_t start = line.find(": ");
    start = start == std::string_view::npos ? 0 : line.find_first_not_of(' ', start + 1);
    const std::string_view address = line.substr(start);
    // The link's target and its visible text part here: "02 123" under "tel:" links to "tel:02123"
    // and still reads "02 123". Other schemes keep their spaces.
    std::string target(scheme);
    for (const char c : address) {
        if (c != ' ' || scheme != "tel:") {
            target += c;  // a telephone number without its spaces
        }
    }
    // Label, target and address are escaped one by one, as the tags between them must stay markup;
    // the target stands in a quoted attribute, where a bare quote would end it.
    return Markup(line.substr(0, start)) + "<a href=\"" + Markup(target) + "\">" + Markup(address) +
           "</a>";
}

// The page's own texts in its markup, in each language; the script has its
// own (page/texts.js).
struct TPageTexts {
    // The two tables below fill these by position, so a new text goes in at the same place in all
    // three. As every field has the same type, two texts swapped would still compile.
    std::string_view FindType, TableOfTypes, Filter, ClearAll, Comparison, ClearComparison;
    std::string_view Message, Colour, Font, MessageOnThePanels;
};
constexpr TPageTexts EnglishTexts{"Find type",  "Table of types",
                                  "Filter",     "Clear all",
                                  "Comparison", "Clear comparison",
                                  "Message",    "Colour",
                                  "Font",       "The message on the compared panels"};
// The page declares utf-8, so these letters have to reach it as UTF-8 bytes.
constexpr TPageTexts SlovakTexts{"Nájsť typ",  "Tabuľka typov",
                                 "Filter",     "Zrušiť filtre",
                                 "Porovnanie", "Zrušiť porovnanie",
                                 "Správa",     "Farba",
                                 "Písmo",      "Správa na porovnávaných paneloch"};

// The reference stays valid for the whole run, as both tables are constants of the namespace.
// PageBeforeData makes the same test for the lang attribute, so a further language has to be added
// in both places.
const TPageTexts& TextsIn(TPageLanguage language) {
    return language == TPageLanguage::Slovak ? SlovakTexts : EnglishTexts;
}

// Under the sheet, the message on its panel: the text, its colour and font,
// the drawing and what it has room for.
std::string MessageMarkup(const TPageTexts& say) {
    // The colour list starts with no items and the font list with a single unlabelled one of value
    // 0. The drawing, figures and problems start empty too.
    return "<div id=\"message-view\">\n<p><label for=\"message-text\">" + Markup(say.Message) +
           "</label>\n<textarea id=\"message-text\" rows=\"2\" "
           "spellcheck=\"false\"></textarea></p>\n"
           "<p><label for=\"message-color\">" +
           Markup(say.Colour) +
           "</label> <select id=\"message-color\"></select>\n<label for=\"message-font\">" +
           Markup(say.Font) +
           "</label> <select id=\"message-font\"><option value=\"0\"></option></select></p>\n"
           "<div class=\"drawing\"><canvas id=\"message-drawing\" role=\"img\"></canvas></div>\n"
           "<p id=\"message-figures\"></p>\n<p id=\"message-problems\" "
           "role=\"status\"></p>\n</div>\n";
}

// The page's markup around the data: the window's choices, list, sheet and
// maker block, with their headings and items.
std::string PageBody(const TPageTexts& say) {
    using katalog::texts::Unmarked;
    // The window's texts do not change with the page's language, so the heading carries its own
    // lang, which holds even where the document says "en".
    std::string body =
        "<h1 lang=\"sk\">" + Markup(katalog::texts::WindowCaption) + "</h1>\n<div id=\"window\">\n";
    body += "<form id=\"choices\">\n<fieldset><legend>" +
            Markup(Unmarked(katalog::texts::ColorHeading)) + "</legend>\n";
    // A colour's value is its index in ColorChoices, so reordering that array changes what each
    // value means; the x choices below carry the number of points itself.
    for (std::size_t index = 0; index < katalog::ColorChoices.size(); ++index) {
        body += "<label><input type=\"radio\" name=\"color\" value=\"" + std::to_string(index) +
                "\"> " + Markup(katalog::ColorChoices[index].Item) +
                " <span class=\"count\"></span></label>\n";
    }
    body += "</fieldset>\n<fieldset><legend>" + Markup(Unmarked(katalog::texts::XPointsHeading)) +
            "</legend>\n";
    for (std::size_t index = 0; index < katalog::XPointsChoices.size(); ++index) {
        const std::string item = std::to_string(katalog::XPointsChoices[index]);
        body += "<label><input type=\"radio\" name=\"x\" value=\"" + item + "\"> " + item +
                " <span class=\"count\"></span></label>\n";
    }
    // The empty option comes first, so the browser starts with no number of points chosen.
    body += "</fieldset>\n<div class=\"side\">\n<p><label for=\"y\">" +
            Markup(katalog::texts::YPointsHeading) +
            "</label>\n<select id=\"y\"><option value=\"\"></option>";
    for (const std::int32_t value : katalog::YPointsChoices) {
        body += "<option value=\"" + std::to_string(value) + "\">" + std::to_string(value) +
                "</option>";
    }
    // A button in a form submits it unless its type says otherwise, hence type "button" here and
    // on the clearing buttons below.
    body += "</select></p>\n<p><label for=\"find\">" + Markup(say.FindType) +
            "</label>\n"
            "<input type=\"search\" id=\"find\" autocomplete=\"off\" spellcheck=\"false\"></p>\n"
            "<p><button type=\"button\" id=\"all\">" +
            Markup(Unmarked(katalog::texts::AllButton)) + "</button></p>\n</div>\n</form>\n";
    // The list is a plain div, which takes the keyboard's focus only through its tabindex; its
    // name comes from the span by id.
    body += "<div id=\"list\"><span id=\"types-label\">" + Markup(katalog::texts::TypesHeading) +
            "</span>\n<div id=\"types\" role=\"listbox\" tabindex=\"0\" "
            "aria-labelledby=\"types-label\"></div>\n<p id=\"shown\"></p></div>\n";
    body += "<section id=\"sheet\" aria-labelledby=\"caption\">\n<h2 id=\"caption\"></h2>\n<dl>\n";
    // The rows as the window has them: the left column, then the right; the
    // style sets them side by side where there is room.
    for (std::size_t index = 0; index < katalog::PropertyCount; ++index) {
        // The value's cell is left empty and marked with the index its heading was fetched by, so
        // heading and value are matched by number and not by text.
        body += "<div><dt>" + Markup(katalog::SheetHeading(index)) + "</dt><dd data-row=\"" +
                std::to_string(index) + "\"></dd></div>\n";
    }
    // The message's part goes in before the section closes, so it belongs to the sheet; the maker
    // block comes after it.
    body += "</dl>\n" + MessageMarkup(say) + "</section>\n<footer id=\"maker\" lang=\"sk\"><h2>" +
            Markup(katalog::texts::MakerHeading) + "</h2>\n";
    body += "<p>" + Markup(katalog::texts::MakerAddress) + "</p>\n";
    body += "<p>" + Linked(katalog::texts::MakerTelephone, "tel:") + "</p>\n";
    // The scheme is put before the address as it stands, so the maker's text must give the web
    // address without one.
    body += "<p>" + Linked(katalog::texts::MakerWeb, "https://") + "</p>\n";
    body += "<p>" + Linked(katalog::texts::MakerEMail, "mailto:") + "</p>\n";
    // The second tag closes the window's div: the table and the comparison that follow stand
    // beside it, not in it. The comparison starts hidden.
    body += "</footer>\n</div>\n";
    // The table of every type, made by the script from the data.
    body +=
        "<section id=\"table-view\" aria-labelledby=\"table-heading\">\n"
        "<h2 id=\"table-heading\">" +
        Markup(say.TableOfTypes) +
        "</h2>\n"
        "<form id=\"filters\" aria-label=\"" +
        Markup(say.Filter) +
        "\">\n<div id=\"number-filters\"></div>\n"
        "<div id=\"text-filters\"></div>\n"
        "<p><button type=\"button\" id=\"clear-filters\">" +
        Markup(say.ClearAll) +
        "</button></p>\n</form>\n"
        "<p id=\"table-shown\" role=\"status\"></p>\n"
        "<div id=\"table-scroll\" tabindex=\"0\" role=\"region\" "
        "aria-labelledby=\"table-heading\">\n"
        "<table id=\"types-table\"><thead><tr></tr></thead><tbody></tbody></table>\n</div>\n"
        "<section id=\"comparison-view\" hidden>\n<p id=\"comparison-note\" role=\"status\"></p>\n"
        "<div id=\"comparison-scroll\" tabindex=\"0\" role=\"region\" aria-label=\"" +
        Markup(say.Comparison) + "\"><table id=\"comparison\"><caption>" + Markup(say.Comparison) +
        "</caption><thead></thead><tbody></tbody></table></div>\n"
        "<h3>" +
        Markup(say.MessageOnThePanels) +
        "</h3>\n<div class=\"drawing\"><canvas id=\"comparison-drawing\" "
        "role=\"img\"></canvas></div>\n"
        "<p><button type=\"button\" id=\"clear-comparison\">" +
        Markup(say.ClearComparison) +
        "</button></p>\n"
        "</section>\n</section>\n";
    return body;
}

}  // namespace

std::string PageBeforeData(TPageLanguage language) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"";
    page += language == TPageLanguage::Slovak ? "sk" : "en";
    // The policy refuses everything but the one script and the one style whose hashes it names. A
    // hash covers the exact text between the tags, so not even a line break may be added round
    // PageStyle here or PageScript below, and a changed text needs its new hash.
    page +=
        "\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src '" +
        std::string(PageScriptHash) + "'; style-src '" + std::string(PageStyleHash) +
        "'; base-uri 'none'; form-action 'none'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        Markup(katalog::texts::WindowCaption) + "</title>\n<style>" + std::string(PageStyle) +
        "</style>\n<script type=\"application/json\" id=\"catalogue\">";
    // The script element is left open on purpose: what is written next must be the data, and must
    // not hold the element's closing tag.
    return page;
}

// The data and the script in the head, read before the body is painted.
std::string PageAfterData(TPageLanguage language) {
    // The data's element is complete before the script starts, so the script can read it at once.
    // The body is not parsed yet at that point, so work on its elements has to wait.
    return "</script>\n<script>" + std::string(PageScript) + "</script>\n</head>\n<body>\n" +
           PageBody(TextsIn(language)) + "</body>\n</html>\n";
}

}  // namespace ktl
