// The program's entry point.
#include "app/Program.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
    // A second start gives its project to the copy that runs, and ends.
    if (HandedOverToRunningCopy(arguments)) return 0;
    PrepareApplication();
    QApplication app(argc, argv);
    TessavoProgram program;
    if (std::optional<int> code = program.Start(app.arguments().mid(1))) return *code;
    return program.Run();
}
