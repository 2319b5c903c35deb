// katalog [Qt's options] [PATH]: the catalogue window, over Types.ktl in the
// current directory, in the folder PATH, or over the file PATH.
#include "Start.h"

int main(int argc, char** argv) { return katalog::window::RunKatalog(argc, argv); }
