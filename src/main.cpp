#include "app/run.h"
#include "platform/own_executable.h"

int main(int argc, char** argv) {
    quenlark::run(quenlark::platform::command_line_arguments(argc, argv));
}
