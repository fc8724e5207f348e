/*
 * Gives window controls accessible names through the COM accessibility property service, leaving
 * their visible text alone. One function walks a dialog's direct children and looks each name up
 * by control number; the other sets a name its caller supplies. Each creates the service for the
 * call and releases it afterwards, and silently does nothing if creation fails, as it does on a
 * thread without COM initialised.
 */
#include "accessible_names.h"

#include <initguid.h>
// After <initguid.h>, so that the class and interface ids are defined here.
#include <oleacc.h>

#include <string>

#include "control_names.h"
#include "wide_text.h"

void NameControls(HWND dialog) {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services))))
        return;
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        const std::string name = dialog::AccessibleNameOf(GetDlgCtrlID(control));
        // A control without a listed name is left unannotated, so an empty string never replaces
        // the name Windows derives.
        if (name.empty()) continue;
        services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 PROPID_ACC_NAME, Widen(name.c_str()).c_str());
    }
    services->Release();
}

void NameControl(HWND control, const wchar_t* name) {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services))))
        return;
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, name);
    services->Release();
}
