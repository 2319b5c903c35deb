# The web page's style and script, built into ktl, with the hashes by which
# the page's Content-Security-Policy lets them alone run: 'sha256-' and the
# base64 of each one's SHA-256. The script is its files joined in order.
function(katalog_base64_of_hex hex result)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    string(LENGTH "${hex}" length)
    set(encoded "")
    set(position 0)
    while(position LESS length)
        # Three bytes (six hex digits) at a time, padded where fewer are left.
        math(EXPR left "${length} - ${position}")
        if(left GREATER_EQUAL 6)
            set(take 6)
        else()
            set(take ${left})
        endif()
        string(SUBSTRING "${hex}" ${position} ${take} group)
        math(EXPR missing "6 - ${take}")
        string(REPEAT "0" ${missing} zeros)
        math(EXPR value "0x${group}${zeros}" OUTPUT_FORMAT DECIMAL)
        foreach(shift 18 12 6 0)
            math(EXPR digit "(${value} >> ${shift}) & 63")
            string(SUBSTRING "${alphabet}" ${digit} 1 character)
            string(APPEND encoded "${character}")
        endforeach()
        if(take EQUAL 2)
            string(REGEX REPLACE "..$" "==" encoded "${encoded}")
        elseif(take EQUAL 4)
            string(REGEX REPLACE ".$" "=" encoded "${encoded}")
        endif()
        math(EXPR position "${position} + 6")
    endwhile()
    set(${result} "${encoded}" PARENT_SCOPE)
endfunction()

# The page's script files, in the order they are joined: the first opens the
# scope they share, the last closes it.
set(KATALOG_PAGE_SCRIPTS data.js texts.js sheet.js list.js choices.js address.js table.js
    table-filters.js table-view.js comparison.js table-address.js message.js message-view.js
    message-ui.js main.js)

function(katalog_page_assets source output)
    file(READ ${source}/page.css style)
    set(script "")
    foreach(part IN LISTS KATALOG_PAGE_SCRIPTS)
        file(READ ${source}/${part} text)
        string(APPEND script "${text}")
    endforeach()
    file(SHA256 ${source}/page.css style_hex)
    string(SHA256 script_hex "${script}")
    katalog_base64_of_hex(${style_hex} style_hash)
    katalog_base64_of_hex(${script_hex} script_hash)
    file(WRITE ${output}.in
"// Made by cmake/PageAssets.cmake from ktl/page/: do not edit.
#pragma once
#include <string_view>
namespace ktl {
inline constexpr std::string_view PageStyle = R\"KATALOGPAGE(${style})KATALOGPAGE\";
inline constexpr std::string_view PageScript = R\"KATALOGPAGE(${script})KATALOGPAGE\";
inline constexpr std::string_view PageStyleHash = \"sha256-${style_hash}\";
inline constexpr std::string_view PageScriptHash = \"sha256-${script_hash}\";
}  // namespace ktl
")
    configure_file(${output}.in ${output} COPYONLY)
endfunction()
