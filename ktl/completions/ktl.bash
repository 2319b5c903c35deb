# bash completion for ktl, the command line of the panel type catalogue.
_ktl() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="list search show compare dump build check facets html preview help"
    if [ "$COMP_CWORD" -eq 1 ]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands -h --help -V --version" -- "$current")
        return
    fi
    local command=${COMP_WORDS[1]}
    case $previous in
        -f | --file)
            _ktl_files ktl
            return
            ;;
        -o | --output)
            case $command in
                dump) _ktl_files csv ;;
                preview) _ktl_files svg ;;
                *) _ktl_files html ;;
            esac
            return
            ;;
        --brightness | --format | --delimiter | --encoding | --lang | --font-height | --color)
            local -A values=([--brightness]="HIGH LOW" [--format]="csv json" [--delimiter]=", ;"
                [--encoding]="utf-8 windows-1250" [--lang]="en sk"
                [--font-height]="7 10 13 16 20 24 28 32"
                [--color]="red green amber blue yellow cyan magenta white")
            mapfile -t COMPREPLY < <(compgen -W "${values[$previous]}" -- "$current")
            return
            ;;
        --sort | --field)
            mapfile -t COMPREPLY < <(compgen -W "Name Environment Width Height BasicColor NumberOfColors XPoints YPoints TotalNumberPoints PointsDistance LEDPoint Luminous FullViewAngle Programing NumberOfFonts SourceForPanel SourceForAdapter Cover Weight" -- "$current")
            return
            ;;
        --color-code | --x-points | --y-points | --where)
            return
            ;;
    esac
    local options="-h --help"
    case $command in
        list) options+=" -f --file -0 --null --json" ;;
        search) options+=" -f --file --color-code --brightness --x-points --y-points --where --sort --descending -0 --null --json" ;;
        show | compare) options+=" -f --file --json" ;;
        dump) options+=" -f --file -o --output --format --delimiter --encoding --bom -q --quiet" ;;
        build) options+=" --delimiter --encoding --strict -q --quiet" ;;
        check) options+=" -f --file --json -q --quiet" ;;
        facets) options+=" -f --file --field --json" ;;
        html) options+=" -f --file -o --output --lang" ;;
        preview) options+=" -f --file --text --font-height --color -o --output --json" ;;
        help)
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$current")
            return
            ;;
    esac
    if [[ $current == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$current")
        return
    fi
    if [ "$command" = build ]; then
        # CSV first, then the catalogue to write.
        local words=0 index
        for ((index = 2; index < COMP_CWORD; ++index)); do
            [[ ${COMP_WORDS[index]} == -* || ${COMP_WORDS[index - 1]} == --delimiter ||
                ${COMP_WORDS[index - 1]} == --encoding ]] || ((++words))
        done
        if [ "$words" -eq 0 ]; then
            _ktl_files csv
        else
            _ktl_files ktl
        fi
    elif [ "$command" = check ] && [[ ${COMP_WORDS[COMP_CWORD - 1]} != -f && ${COMP_WORDS[COMP_CWORD - 1]} != --file ]]; then
        # A catalogue or a CSV.
        _ktl_files ktl
        local catalogues=("${COMPREPLY[@]}")
        _ktl_files csv
        COMPREPLY+=("${catalogues[@]}")
    fi
}

# Files of the ending given, and folders to go on in.
_ktl_files() {
    local current=${COMP_WORDS[COMP_CWORD]}
    mapfile -t COMPREPLY < <(compgen -f -X "!*.$1" -- "$current"; compgen -d -- "$current")
    compopt -o filenames 2>/dev/null
}

complete -F _ktl ktl
