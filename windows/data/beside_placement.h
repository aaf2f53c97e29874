#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

class QMainWindow;
class QWidget;

namespace karamerio {

class DataLayout;

// Puts the data window beside the main window, in the layout that fits
// there (see placeBeside()), wholly inside the screen's available area with
// its frame. Before the window is first shown its frame is not known: it is
// taken to be the main window's, and the window is placed again, in the
// same layout, once the window manager has framed it and said how large
// its frame is.
class BesidePlacement : public QObject, public QAbstractNativeEventFilter {
public:
    BesidePlacement(QMainWindow& window, DataLayout& layout);
    ~BesidePlacement() override;

    void place(const QWidget& main);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the window in the layout in force; true when its frame's
    // extents were the window manager's word rather than a guess.
    bool placeNow(bool chooseLayout);
    void placeIfPending();
    // The frame's extents in logical pixels, whole ones, rounded up.
    QMargins frameMargins(bool* stated) const;

    QMainWindow& window_;
    DataLayout& layout_;
    QPointer<const QWidget> main_;
    bool pending_ = false;
    std::uint32_t frameExtentsAtom_ = 0;
};

} // namespace karamerio
