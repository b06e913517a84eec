#pragma once
// Classes for scripts/count-methods to count, each on one kind of member;
// read by clang in tests/layers/count_methods_test.cpp, compiled by nothing.
#include <QObject>
#include <functional>
#include <string>
namespace counted {

// Qt's sections: Q_OBJECT declares functions of its own and leaves the
// section private; signals are public; slots keep the section they name.
class Window : public QObject {
    Q_OBJECT
    Q_PROPERTY(int width READ width
               WRITE setWidth)
    int hidden();
public:
    explicit Window(QObject* parent = nullptr);
    int width() const;
    void setWidth(int w);
signals:
    void widthChanged(int w);
    void closed();
public slots:
    void open();
protected slots:
    void resize(int w, int h);
private slots:
    void tick();
protected:
    void timerEvent(QTimerEvent*) override;
private:
    int width_ = 0;
};

// Q_GADGET and Q_DISABLE_COPY: one function each side, and deleted ones.
struct Gadget {
    Q_GADGET
    Q_DISABLE_COPY(Gadget)
public:
    Gadget() = default;
    int value() const { return 1; }
};

// Nested classes and their members count for themselves only.
class Outer {
public:
    Outer();
    class Inner {
    public:
        void a();
        void b() { if (true) { } }
    private:
        void c();
    };
    struct Data { int x; int y(); };
    enum class Kind { One, Two };
private:
    struct Hidden;
    void own();
    Inner inner_;
};

// Bodies, initialiser lists and defaults that hold braces, parentheses and
// semicolons of their own.
class Bodies {
public:
    Bodies() : a_(1), b_{2}, name_("{;}") { if (a_) { b_ = 3; } }
    explicit Bodies(int a) : a_{a} {}
    ~Bodies() = default;
    int sum() const { return a_ + b_; }  /* int notAFunction(); { */
    int (*callback)(int) = nullptr;
    void (Bodies::*member)() = nullptr;
    std::function<void(int)> onChange = [this](int v) { a_ = v; };
    std::function<int()> make;
    decltype(sizeof(int)) size_ = 0;
    static constexpr const char* kBraces = "}{;";
    // void commented();
protected:
    virtual void draw() = 0;
    template <typename T> T as() const { return T(a_); }
    template <typename T> void set(T Bodies::*field, T value) { this->*field = value; }
private:
    int a_, b_;
    std::string name_;
};

// Operators, friends, deleted and defaulted functions, using and typedef.
class Ops {
public:
    Ops() = default;
    Ops(const Ops&) = delete;
    Ops& operator=(const Ops&) = delete;
    Ops& operator=(Ops&&) = default;
    bool operator==(const Ops&) const = default;
    bool operator<(const Ops& o) const { return n < o.n; }
    int operator()(int x) const { return x; }
    explicit operator bool() const { return n != 0; }
    friend bool operator!=(const Ops&, const Ops&);
    friend class Outer;
    using Value = int;
    typedef int Other;
private:
    static Ops Make();
    int n = 0;
};

// Preprocessor branches: only those the compiler takes, with this header's
// own macros and the build's flags (NDEBUG in some builds, not in others).
#define COUNTED_TWO 2
class Branches {
public:
#if 0
    void never();
#else
    void always();
#endif
#ifdef COUNTED_UNDEFINED
    void undefinedName();
#elif COUNTED_TWO > 1 && !defined(COUNTED_UNDEFINED)
    void second();
#else
    void third();
#endif
#ifndef NDEBUG
    void checked();
#endif
private:
#if defined(COUNTED_TWO) && COUNTED_TWO * 2 == 4
#  if COUNTED_TWO == 3
    void nestedNot();
#  else
    void nested();
#  endif
#endif
#undef COUNTED_TWO
#ifdef COUNTED_TWO
    void afterUndef();
#endif
};

}  // namespace counted
