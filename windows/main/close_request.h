#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWidget;

namespace karamerio {

// While a modal dialog is open, Qt drops the window manager's close request
// (the close box, the system menu's "close") for the windows the dialog
// blocks. The main window ends the program on it all the same: this filter
// watches for that request on X11 and hands it to `onClose`. When no dialog
// is open it lets the request through to the window's usual close event.
// Under Wayland Qt drops the compositor's close request for a blocked window
// in the same way, but Qt's Wayland platform shows a program no native
// event to watch: there the request is lost, and the window closes on the
// next one once the dialog is gone.
class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    CloseRequestFilter(const QWidget& window, std::function<void()> onClose);
    ~CloseRequestFilter() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    const QWidget& window_;
    std::function<void()> onClose_;
    std::uint32_t protocolsAtom_ = 0;
    std::uint32_t deleteWindowAtom_ = 0;
};

} // namespace karamerio
