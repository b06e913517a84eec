#pragma once
// Turns a command text (the program's command line, or what another start of
// the program hands over) into a project: the path of an existing file, or a
// web address built from a "qiv3d" link. The program-wide instance holds the
// result only between a parse and its hand-over to the main window.
//
//     ProjectManager* pm = ProjectManager::GetInstance();
//     pm->Clear();
//     pm->ParseCommandLine(text);
//     if (pm->HasProjectFile()) SetStartupProjectFile(*TessavoMainForm1, pm->GetProjectFile());
//     pm->Clear();

#include <QString>

class ProjectManager {
public:
    // The instance, created empty on the first call.
    static ProjectManager* GetInstance();
    // Frees the instance (shutdown); the next GetInstance makes a new one.
    static void FreeInstance();

    // May set the project (an existing file, stored with its absolute path,
    // or "http://" + the rest of a qiv3d link); never clears it.
    void ParseCommandLine(const QString& text);

    void SetProjectFile(const QString& path);
    bool HasProjectFile() const { return hasProject_ == 1; }
    QString GetProjectFile() const { return projectFile_; }
    void Clear();

private:
    int hasProject_ = 0;
    QString projectFile_;
};

// Removes characters up to the blank (controls and blanks) from both ends,
// as the command-line parser does.
QString TrimBlanksAndControls(const QString& text);

// The pieces of `text` split at double quotes, ampersands, question marks and
// backslashes, each without the blanks it starts with; empty pieces left out.
QStringList SplitCommandPieces(const QString& text);

// Joins program arguments into one command text: an argument holding a
// blank is put in double quotes, which the parser removes again.
QString JoinCommandArguments(const QStringList& arguments);

// True for the absolute path of an existing regular file named "*.tvo" (any
// case) that is not a link: the only thing the open-project service accepts
// from another process.
bool IsAcceptableProjectPath(const QString& path);
