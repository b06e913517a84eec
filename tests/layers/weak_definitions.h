#pragma once
// Where an object's weak definitions come from, read from the object as the
// compiler wrote it. Every object that uses an inline function or variable,
// a member function written in its class's body, a template's instance or a
// vtable keeps a weak copy of it, and the linker keeps one copy for the
// whole program without comparing them: two different definitions of one
// name (a helper class of one name in two folders) leave one folder running
// the other's code or reading the other's value. Copies of one definition
// come from one place in the source and hold the same code; copies of two do
// neither:
//   - a function's place is the first row of the line table at its address:
//     the file (by the checksum the line table keeps of it where it keeps
//     one, so that a header read through two paths is still one file) and
//     the line;
//   - a datum (a vtable, a type's description, an inline variable, a
//     function-local static of an inline function) is its initial bytes and
//     what they point to; one that code sets as the program runs (a guard
//     variable keeps whether it has) is also the places of that code.
// The compilers place some functions they write themselves where each
// source first needed them (g++ a class's implicit constructor, clang the
// implicit destructor of a class template's instance): copies of one
// function from two places are one definition when their code is the same,
// their bytes and what they reach: the functions and data of the program by
// name, the object's own constants, strings and tables by their contents
// wherever the object placed them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessavo::test {

// A file of a line table.
struct SourceFile {
    std::string checksum;  // its MD5 in hex; empty when the table keeps none
    std::string path;      // as the table names it: relative to the compilation's folder, or absolute
    std::string absolute;  // within the compilation's folder
};

// A row of a line table: a file and a line.
struct Place {
    std::shared_ptr<const SourceFile> file;
    std::uint64_t line = 0;
};

// Whether two rows name one line of one file: the same checksum where both
// tables keep one, else the same path as named, or as it really is.
bool SamePlace(const Place& a, const Place& b);

struct WeakDefinition {
    Place place;  // a function's: the first row at its address
    // A datum's: its bytes (zeros in the fields relocations fill) and what
    // each such field points to, by its offset.
    std::string bytes;
    std::map<std::uint64_t, std::string> pointers;
    // A datum that code sets as the program runs: the rows of that code.
    std::vector<Place> setBy;

    bool function() const { return place.file != nullptr; }
    // "file:line" of a function, or of each row that sets a datum.
    std::string Where() const;
};

// Whether two copies of a datum hold the same bytes, where each pointer of
// one is the other's or null in it.
bool SameContents(const WeakDefinition& a, const WeakDefinition& b);

// Whether two copies come from one definition: a function's from one line
// of one file; a datum's of the same bytes, where each pointer of one is
// the other's or null in it (a hook that one reader's includes offered and
// another's did not: Qt's description of a type for its meta-object points
// to a debug stream operator only where <QDebug> was read), and, when code
// sets both, set from one line.
bool SameDefinition(const WeakDefinition& a, const WeakDefinition& b);

// The weak definitions of a relocatable ELF object that wanted asks
// for: it gives the caller's own copy of each name it wants (the same copy
// for every object), or null, and out is keyed by that copy. A function
// without a row at its address in the line table (an object compiled
// without line tables) is left out; so are the places of code that sets a
// datum. False with the reason in error when the
// object cannot be read.
bool ReadWeakDefinitions(const std::filesystem::path& object,
                         const std::function<const std::string*(std::string_view)>& wanted,
                         std::unordered_map<const std::string*, WeakDefinition>& out, std::string& error);

// The code of the named weak functions of an object, for comparing copies
// whose places differ: equal strings for the same code.
bool ReadFunctionCode(const std::filesystem::path& object, const std::unordered_set<std::string>& names,
                      std::unordered_map<std::string, std::string>& out, std::string& error);

}  // namespace tessavo::test
