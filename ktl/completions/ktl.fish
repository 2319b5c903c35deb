# fish completion for ktl, the command line of the panel type catalogue.
set -l commands list search show compare dump build check facets html preview help
set -l fields Name Environment Width Height BasicColor NumberOfColors XPoints YPoints TotalNumberPoints PointsDistance LEDPoint Luminous FullViewAngle Programing NumberOfFonts SourceForPanel SourceForAdapter Cover Weight

# Files of the ending given, and folders to go on in.
function __ktl_files --argument-names ending
    for path in (commandline -ct)*
        if test -d $path
            echo $path/
        else if string match -qi -- "*.$ending" $path
            echo $path
        end
    end
end
complete -c ktl -f
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -s h -l help -d 'Print help'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Print the version'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a list -d 'Print every type name'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a search -d 'Print the names meeting the criteria'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a show -d 'Print the properties of a type'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a compare -d 'Print types side by side'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a dump -d 'Print every record'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a build -d 'Write a catalogue from CSV'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a check -d 'Report what to fix'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a facets -d 'Count what each choice lists'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a html -d 'Write the catalogue as a web page'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a preview -d 'Draw a type with a message, as SVG'
complete -c ktl -n "not __fish_seen_subcommand_from $commands" -a help -d 'Print the help of a command'
complete -c ktl -n "__fish_seen_subcommand_from help" -a "$commands"

complete -c ktl -n "__fish_seen_subcommand_from list search show compare dump check facets html preview" -s f -l file -x -d 'Catalogue file' -a '(__ktl_files ktl)'
complete -c ktl -n "__fish_seen_subcommand_from list search" -s 0 -l null -d 'End names with NUL'
complete -c ktl -n "__fish_seen_subcommand_from list search show compare check facets" -l json -d 'Print JSON'
complete -c ktl -n "__fish_seen_subcommand_from search" -l color-code -x -a 'R C F FH' -d 'Text the name contains'
complete -c ktl -n "__fish_seen_subcommand_from search" -l brightness -x -a 'HIGH LOW' -d 'Brightness class'
complete -c ktl -n "__fish_seen_subcommand_from search" -l x-points -x -a '80 96 112 144' -d 'Points across'
complete -c ktl -n "__fish_seen_subcommand_from search" -l y-points -x -a '8 10 20 30 40 50 60 70 80 90 100 110 120 130 140 150' -d 'Points down'
complete -c ktl -n "__fish_seen_subcommand_from search" -l where -x -d 'FIELD OP VALUE'
complete -c ktl -n "__fish_seen_subcommand_from search" -l sort -x -a "$fields" -d 'Order by this field'
complete -c ktl -n "__fish_seen_subcommand_from search" -l descending -d 'The other way round'
complete -c ktl -n "__fish_seen_subcommand_from facets" -l field -x -a "$fields" -d 'Count this field\'s values'
complete -c ktl -n "__fish_seen_subcommand_from dump" -l format -x -a 'csv json' -d 'Output format'
complete -c ktl -n "__fish_seen_subcommand_from dump build" -l delimiter -x -a ', ;' -d 'Between CSV fields'
complete -c ktl -n "__fish_seen_subcommand_from dump build" -l encoding -x -a 'utf-8 windows-1250' -d 'Of CSV texts'
complete -c ktl -n "__fish_seen_subcommand_from dump" -l bom -d 'UTF-8 byte-order mark'
complete -c ktl -n "__fish_seen_subcommand_from dump build check" -s q -l quiet -d 'No progress'
complete -c ktl -n "__fish_seen_subcommand_from build" -a '(__ktl_files csv; __ktl_files ktl)'
complete -c ktl -n "__fish_seen_subcommand_from build" -l strict -d 'Take a warning as an error'
complete -c ktl -n "__fish_seen_subcommand_from check" -a '(__ktl_files ktl; __ktl_files csv)'
complete -c ktl -n "__fish_seen_subcommand_from html" -s o -l output -x -d 'Page to write' -a '(__ktl_files html)'
complete -c ktl -n "__fish_seen_subcommand_from html" -l lang -x -d 'Language of the page' -a 'en sk'
complete -c ktl -n "__fish_seen_subcommand_from preview" -l text -x -d 'The message'
complete -c ktl -n "__fish_seen_subcommand_from preview" -l font-height -x -d 'Font height in points' -a '7 10 13 16 20 24 28 32'
complete -c ktl -n "__fish_seen_subcommand_from preview" -l color -x -d 'Colour of the message' -a 'red green amber blue yellow cyan magenta white'
complete -c ktl -n "__fish_seen_subcommand_from preview" -s o -l output -x -d 'Drawing to write' -a '(__ktl_files svg)'
complete -c ktl -n "__fish_seen_subcommand_from preview" -l json -d 'The figures as JSON'
complete -c ktl -n "__fish_seen_subcommand_from dump" -s o -l output -x -d 'File to write' -a '(__ktl_files csv)'
