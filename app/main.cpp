// The program's entry point.
#include "app/Program.h"

#include <QApplication>

int main(int argc, char** argv) {
    PrepareApplication();
    QApplication app(argc, argv);
    TessavoProgram program;
    if (std::optional<int> code = program.Start(app.arguments().mid(1))) return *code;
    return program.Run();
}
