#pragma once
// Where an object's weak definitions come from, read from the object as the
// compiler wrote it. Every object that uses an inline function, a member
// function written in its class's body, a template's instance or a vtable
// keeps a weak copy of it, and the linker keeps one copy for the whole
// program without comparing them: two different definitions of one name (a
// helper class of one name in two folders) leave one folder running the
// other's code. Copies of one definition come from one place in the source
// and hold the same code; copies of two do neither:
//   - a function's place is the first row of the line table at its address:
//     the file (by the checksum the line table keeps of it where it keeps
//     one, so that a header read through two paths is still one file) and
//     the line;
//   - a vtable or a type's description is its bytes and what they point
//     to: a vtable of other virtual functions, or of more of them, points
//     elsewhere.
// The compilers place some functions they write themselves where each
// source first needed them (g++ a class's implicit constructor, clang the
// implicit destructor of a class template's instance): copies of one
// function from two places are one definition when their code is the same,
// their bytes and the functions and data they reach by name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tessavo::test {

// A file of a line table.
struct SourceFile {
    std::string checksum;  // its MD5 in hex; empty when the table keeps none
    std::string path;      // as the table names it: relative to the compilation's folder, or absolute
    std::string absolute;  // within the compilation's folder
};

struct WeakDefinition {
    std::shared_ptr<const SourceFile> file;  // a function's: the file of its first row
    std::uint64_t line = 0;                  // and its line
    std::string content;                     // a datum's bytes and what they point to

    // "file:line" of a function; empty for a datum.
    std::string Where() const;
};

// Whether two copies come from one place: a function's from one line of
// one file (the same checksum where both tables keep one, else the same
// path as named, or as it really is), a datum's of the same contents.
bool SameDefinition(const WeakDefinition& a, const WeakDefinition& b);

// The weak C++ definitions of a relocatable ELF object that wanted asks
// for: it gives the caller's own copy of each name it wants (the same copy
// for every object), or null, and out is keyed by that copy. A function
// without a row at its address in the line table (an object compiled
// without line tables) is left out. False with the reason in error when the
// object cannot be read.
bool ReadWeakDefinitions(const std::filesystem::path& object,
                         const std::function<const std::string*(std::string_view)>& wanted,
                         std::unordered_map<const std::string*, WeakDefinition>& out, std::string& error);

// The code of the named weak functions of an object, for comparing copies
// whose places differ: equal strings for the same code.
bool ReadFunctionCode(const std::filesystem::path& object, const std::unordered_set<std::string>& names,
                      std::unordered_map<std::string, std::string>& out, std::string& error);

}  // namespace tessavo::test
