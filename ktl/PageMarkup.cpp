#include "PageMarkup.h"

#include "Choices.h"
#include "PageAssets.h"
#include "PropertySheet.h"
#include "Texts.h"

namespace ktl {
namespace {

// The page's markup around the data: the window's choices, list, sheet and
// maker block, with their headings and items.
std::string PageBody() {
    using katalog::texts::Unmarked;
    std::string body =
        "<h1>" + Markup(katalog::texts::WindowCaption) + "</h1>\n<div id=\"window\">\n";
    body += "<form id=\"choices\">\n<fieldset><legend>" +
            Markup(Unmarked(katalog::texts::ColorHeading)) + "</legend>\n";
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
    body += "</fieldset>\n<div class=\"side\">\n<p><label for=\"y\">" +
            Markup(katalog::texts::YPointsHeading) +
            "</label>\n<select id=\"y\"><option value=\"\"></option>";
    for (const std::int32_t value : katalog::YPointsChoices) {
        body += "<option value=\"" + std::to_string(value) + "\">" + std::to_string(value) +
                "</option>";
    }
    body +=
        "</select></p>\n<p><label for=\"find\">Find type</label>\n"
        "<input type=\"search\" id=\"find\" autocomplete=\"off\" spellcheck=\"false\"></p>\n"
        "<p><button type=\"button\" id=\"all\">" +
        Markup(Unmarked(katalog::texts::AllButton)) + "</button></p>\n</div>\n</form>\n";
    body += "<div id=\"list\"><label for=\"types\">" + Markup(katalog::texts::TypesHeading) +
            "</label>\n<select id=\"types\" size=\"16\"></select>\n<p id=\"shown\"></p></div>\n";
    body += "<section id=\"sheet\" aria-labelledby=\"caption\">\n<h2 id=\"caption\"></h2>\n<dl>\n";
    // The rows as the window has them: left column, then the right, side by side.
    for (std::size_t row = 0; row < katalog::PropertyCount / 2; ++row) {
        for (const std::size_t index : {row, row + katalog::PropertyCount / 2}) {
            body += "<div><dt>" + Markup(katalog::SheetRows[index].Heading) +
                    "</dt><dd data-row=\"" + std::to_string(index) + "\"></dd></div>\n";
        }
    }
    body += "</dl>\n</section>\n<footer id=\"maker\"><h2>" + Markup(katalog::texts::MakerHeading) +
            "</h2>\n";
    for (const std::string_view line :
         {katalog::texts::MakerAddress, katalog::texts::MakerTelephone, katalog::texts::MakerWeb,
          katalog::texts::MakerEMail}) {
        body += "<p>" + Markup(line) + "</p>\n";
    }
    body += "</footer>\n</div>\n";
    return body;
}

}  // namespace

std::string Markup(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string PageBeforeData() {
    return "<!DOCTYPE html>\n<html lang=\"sk\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "script-src '" +
           std::string(PageScriptHash) + "'; style-src '" + std::string(PageStyleHash) +
           "'; base-uri 'none'; form-action 'none'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           Markup(katalog::texts::WindowCaption) + "</title>\n<style>" + std::string(PageStyle) +
           "</style>\n</head>\n<body>\n" + PageBody() +
           "<script type=\"application/json\" id=\"catalogue\">";
}

std::string PageAfterData() {
    return "</script>\n<script>" + std::string(PageScript) + "</script>\n</body>\n</html>\n";
}

}  // namespace ktl
