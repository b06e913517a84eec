#pragma once
// The pictures a texture manager asked for that did not come: their local
// paths in order, each with its file name, and the file names joined into
// the text the hint line shows ("a.jpg, b.jpg, ..."). A room may lack ten
// thousand of them, and they fail one at a time, each a batch of files of
// its own: the names are kept in runs of a few hundred, each run with its
// own part of the text, so that a name added or taken out costs its run,
// and the whole text is the runs' parts put side by side.
//
//     TMissingPictureList missing;
//     missing.Add("/cache/tiles/b.jpg");   // true: it was not listed
//     missing.Add("/cache/tiles/a.jpg");
//     missing.Text();                      // "a.jpg, b.jpg"
//     missing.Remove("/cache/tiles/a.jpg");
#include <QString>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TMissingPictureList {
public:
    // False when it was listed already (or, for Remove, was not).
    bool Add(const std::string& local);
    bool Remove(const std::string& local);
    void Clear();
    bool Empty() const { return count_ == 0; }
    std::size_t Count() const { return count_; }
    // The file names, in order of their paths.
    std::vector<std::string> Names() const;
    // The file names joined by ", ".
    const QString& Text() const;

private:
    struct Entry {
        std::string local;
        std::string name;
        QString shown;
    };
    struct Run {
        std::vector<Entry> entries;  // in order of path
        QString text;
    };
    // The run a path belongs to (the last whose first path is not after it).
    std::map<std::string, Run>::iterator RunOf(const std::string& local);
    static void Join(Run& run);

    std::map<std::string, Run> runs_;  // by the run's first path
    std::size_t count_ = 0;
    mutable QString text_;
    mutable bool textMade_ = true;
};
