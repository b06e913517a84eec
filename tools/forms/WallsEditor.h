#pragma once
// The room start window: the window that opens every new project, in three
// steps. Step 1 picks one of eight room shapes, step 2 takes the wall lengths
// A to E and the wall height in centimetres with a live plan preview (the
// room is rebuilt into Walls on every change), step 3 picks a starting colour
// scheme in the picture carousel, whose first picture stands for none.
//
// The new-project command makes one for every new project:
//
//     auto* editor = new TWallsEditor1(nullptr);
//     editor->Walls = walls;                      // empty; the window builds into it
//     editor->Document = &schemes;                // colour schemes in, choice out
//     editor->Image17->setVisible(true);          // minimise
//     editor->Image24->setVisible(true);          // close
//     editor->OnFinished = [=](TWallsEditorResult r) { ... editor->deleteLater(); };
//     editor->Run();                              // application-modal, returns at once
//
// When it closes, OnFinished says how: Start (build the room: Walls, the
// height SpinBox6 and ApplyChosenColorScheme), Load (the same walls, then
// ask for a project file), Quit (the close button: end the program) or
// Cancelled (closed otherwise). Start refuses a room whose walls would cross
// and names the lengths to change. Nothing here runs a nested event loop.

#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/RoomBuilder.h"

class QLabel;
class QPushButton;
class QListWidgetItem;
class TWalls;
class TParametryBaz;

namespace tessavo::ui {
class ImageListBox;
class PictureButton;
class SpinBox;
}  // namespace tessavo::ui

namespace tessavo::tools {

class LengthSpinBox;
class OpenGLPanel;
class TWallsEditorDocument;

enum class TWallsEditorResult { Cancelled, Start, Load, Quit };

// One entry of the shape table: the normal and highlighted pictures.
struct RoomShape {
    QImage Normal;
    QImage Highlighted;
    std::int32_t Index = 0;
};

class TWallsEditor1 : public QWidget {
    Q_OBJECT
public:
    explicit TWallsEditor1(QWidget* owner = nullptr);
    ~TWallsEditor1() override;

    // Shows the window maximised and application-modal; returns at once.
    void Run();

    // ---- what the new-project command sets and reads ----
    TWalls* Walls = nullptr;                     // not owned
    TWallsEditorDocument* Document = nullptr;    // not owned; may be null
    TParametryBaz* Catalogue = nullptr;          // the active catalogue at construction; not owned
    bool Cancelled = true;
    bool OpenProjectRequested = false;
    bool CanCloseWindow = true;
    std::int32_t ChosenColorScheme = -1;
    // Applies the scheme in front of the carousel, or the plain default.
    void ApplyChosenColorScheme(TWallsEditorDocument* document);

    // How the window closed; called once, after it has closed.
    std::function<void(TWallsEditorResult)> OnFinished;
    // The first activation has built the window: the program shows its main
    // window behind it.
    std::function<void()> OnFirstActivation;
    // The firm's logo was clicked.
    std::function<void()> OnLogoClick;

    // ---- handlers ----
    void FormActivate();
    bool FormCloseQuery() const { return CanCloseWindow; }
    void onChangeRoomShape(QListWidgetItem* sender);
    void Image1Click();
    void onTextBoxChangeTracking(LengthSpinBox* sender);
    // Builds the room of the boxes and writes the lengths used back into
    // them. While the person types into `editing`, that box may be empty or
    // hold a number too short for a wall (the first digits of a longer one):
    // the room then takes that box's length from before the person began
    // typing into it, and the box keeps its text until the person leaves it
    // (FinishLengthEditing).
    void BuildRoomFromShape(const LengthSpinBox* editing = nullptr);
    // The person left a box, or pressed a button that ends the window: a box
    // left empty shows the length used again, a number too short becomes the
    // shortest wall.
    void FinishLengthEditing();
    void DetachLengthHandlers();
    void AttachLengthHandlers();
    void DrawRoomPreview();
    void onCreateProjectClick();
    void onSearchProjectClick();
    void CloseButtonClick();
    void onWallFormMinimalize();
    void Image26Click();
    void Image27Click();
    void Timer2Timer();
    void startWithoutSheme();
    void FillColorSchemes();
    void UpdateScrollArrows();
    void CreateCarousel();

    // The letters of the lengths to change when the walls would cross; empty
    // when the room can be built.
    std::string RoomProblem() const;
    const std::string& GetWallLetters() const { return WallLetters; }
    std::int32_t GetCurrentShape() const { return CurrentShape; }
    bool FirstActivationDone() const { return !FirstActivation; }

    // ---- the form's controls (names as the program knows them) ----
    QWidget* Layout11 = nullptr;                 // the top strip
    QLabel* Image11 = nullptr;                   // logo
    QLabel* Text3 = nullptr;
    tessavo::ui::PictureButton* Image17 = nullptr;   // minimise
    tessavo::ui::PictureButton* Image24 = nullptr;   // close
    QLabel* TextHeader = nullptr;
    QLabel* Image10 = nullptr;
    QLabel* Image8 = nullptr;
    QLabel* Image9 = nullptr;
    QLabel* Text1 = nullptr;
    tessavo::ui::ImageListBox* HorzImageListBox2 = nullptr;
    tessavo::ui::PictureButton* Image22 = nullptr;
    tessavo::ui::PictureButton* Image23 = nullptr;
    QLabel* Text6 = nullptr;
    std::array<LengthSpinBox*, 5> LengthBoxes{};     // SpinBox1 ... SpinBox5
    std::array<QLabel*, 5> LengthPictures{};         // Image12 ... Image16
    std::array<QLabel*, 5> LengthUnits{};            // Text7 ... Text11
    QLabel* Text18 = nullptr;
    tessavo::ui::SpinBox* SpinBox6 = nullptr;        // wall height, cm
    QLabel* Image28 = nullptr;
    QLabel* Text17 = nullptr;
    QWidget* Rectangle1 = nullptr;
    QLabel* Image5 = nullptr;                        // the plan preview
    QLabel* CrossingNote = nullptr;                  // why Start refuses the room
    QLabel* Text2 = nullptr;
    QWidget* Panel2 = nullptr;                       // host of the carousel
    tessavo::ui::PictureButton* Image26 = nullptr;
    tessavo::ui::PictureButton* Image27 = nullptr;
    QPushButton* Image18 = nullptr;                  // start designing
    QPushButton* SearchProject = nullptr;            // load a project
    QLabel* Text16 = nullptr;
    OpenGLPanel* Carousel = nullptr;                 // owned (child)
    QTimer Timer2;

    static constexpr int kPreviewSize = 172;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void ApplySmallScreenRule();
    void ShowLength(int k, bool shown);
    void UpdateCrossingNote();
    void Finish(TWallsEditorResult result);

    bool FirstActivation = true;
    std::int32_t SelectedShape = 0;
    TWalls* PreviewWalls = nullptr;
    std::int32_t CurrentShape = 0;
    std::string WallLetters;
    RoomLengths typedLengths_{};     // what the last build read of the boxes, mm
    RoomLengths usedLengths_{};      // what it built, mm
    RoomLengths settledLengths_{};   // what it built before the box being typed into was entered, mm
    bool lengthTextKept_ = false;    // a box still shows what the person is typing
    std::array<RoomShape, kRoomShapeCount> RoomShapes;
    QImage PreviewBitmap;
    bool quitRequested_ = false;
    bool finished_ = false;
};

}  // namespace tessavo::tools
