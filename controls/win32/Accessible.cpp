/*
 * Answers a window's accessibility request with a wrapper around the system's standard accessible
 * object for the window's client area. AccessibleObjectAnswer creates the standard object, wraps
 * it in a TAccessible that carries a fixed role and an optional value callback, and passes the
 * wrapper to the system through LresultFromObject. The wrapper forwards every call to the standard
 * object except three: for the window itself (CHILDID_SELF) it answers the name from the window's
 * text, the role from the given number, and the value from the callback. It also adds the
 * read-only flag to the window's own state. The standard object lives exactly as long as the
 * wrapper, which releases it when its own count reaches zero.
 */
#include "Accessible.h"

#include <oleacc.h>

namespace kolbrant {

namespace {

// The system's accessible object of a window, passed on to in all but the
// role, the name and the value of the window itself.
class TAccessible : public IAccessible {
public:
    // Takes over the one reference to standard that the caller obtained; Release gives it back, so
    // the caller must not release it too.
    TAccessible(HWND window, IAccessible* standard, long role, std::function<std::wstring()> value)
        : window_(window), standard_(standard), role_(role), value_(std::move(value)) {}
    virtual ~TAccessible() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        // All three interfaces are answered with the same IAccessible pointer, since IAccessible
        // derives from IDispatch and IUnknown; any other id clears the out pointer, as COM
        // requires on failure.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local before the object may delete itself, so nothing is read
        // from a deleted object when the count is returned.
        ULONG left = --references_;
        if (left == 0) {
            standard_->Release();
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception,
                                 argumentError);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
        return standard_->get_accChild(child, dispatch);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Children (list items, scroll bars) keep the standard object's answers; only the window
        // itself is renamed.
        if (!IsSelf(child)) return standard_->get_accName(child, name);
        int length = ::GetWindowTextLengthW(window_);
        // One extra character leaves room for the terminator GetWindowTextW writes. The string is
        // then cut to the count actually copied, which may be less than the reported length:
        // length 5 gives a buffer of 6, 5 copied, size 5.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(window_, text.data(), length + 1)));
        *name = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // SysAllocStringLen returns null only when it cannot allocate, so that is reported as out
        // of memory.
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        // Without a value callback the standard object's value stands, even for the window itself.
        if (!IsSelf(child) || !value_) return standard_->get_accValue(child, value);
        std::wstring text = value_();
        *value = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child)) return standard_->get_accRole(child, role);
        // A role is a plain integer, so it is returned as VT_I4.
        role->vt = VT_I4;
        role->lVal = role_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        // The flag is added only when the standard object succeeded and gave its state as an
        // integer; any other result is passed on untouched.
        HRESULT result = standard_->get_accState(child, state);
        // Text and a gauge are read, not typed into or clicked.
        if (SUCCEEDED(result) && IsSelf(child) && state->vt == VT_I4)
            state->lVal |= STATE_SYSTEM_READONLY;
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return standard_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    // A child id counts as the window itself only in its VT_I4 form; any other form goes to the
    // standard object.
    static bool IsSelf(const VARIANT& child) {
        return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }

    HWND window_;
    IAccessible* standard_;
    long role_;
    std::function<std::wstring()> value_;
    // Starts at 1 for the creator's reference, which AccessibleObjectAnswer releases once the
    // system holds its own.
    ULONG references_ = 1;
};

} // namespace

LRESULT AccessibleObjectAnswer(HWND window, WPARAM wParam, LPARAM lParam, long role,
                               std::function<std::wstring()> value) {
    // Returning 0 leaves any object other than the client area (the frame, the caret) to the
    // system's own answer.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT)) return 0;
    IAccessible* standard = nullptr;
    // __uuidof, not IID_IAccessible, which two of mingw-w64's libraries define.
    if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&standard))))
        return 0;
    // Any failure to create the standard object returns 0 before anything is allocated, so no
    // wrapper is ever built around a null object.
    auto* accessible = new TAccessible(window, standard, role, std::move(value));
    LRESULT answer = ::LresultFromObject(__uuidof(IAccessible), wParam, accessible);
    accessible->Release(); // the answer holds its own reference
    return answer;
}

} // namespace kolbrant
