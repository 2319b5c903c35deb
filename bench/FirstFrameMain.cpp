// katalog ending at its first frame, for the start-up benchmark: the
// program as main runs it, the window told to end the program once painted.
#include "FirstFrame.h"
#include "Start.h"

int main(int argc, char** argv) {
    return katalog::window::RunKatalog(
        argc, argv, [](QWidget& window) { new katalog::window::TQuitAtFirstFrame(&window); });
}
