#pragma once

namespace mulvo {

// Whether the program starts when the user logs in. The registration belongs
// to the desktop and outlives the program; it is read afresh at each call.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // True exactly when the desktop will start this program at login.
    virtual bool isOn() = 0;
    // Registers or unregisters the program. A failure is logged and changes
    // nothing; callers read isOn() back to show what holds.
    virtual void set(bool on) = 0;
};

} // namespace mulvo
