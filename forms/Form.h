// The dialog window of the toolkit model: its own properties, the controls
// it holds in creation order, the focus, and the view that shows it.
#pragma once

#include "base/ThreadOwn.h"
#include "forms/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

constexpr int kUnloadFormControlMenu = 0;  // closed from the title bar or system menu
constexpr int kUnloadFormCode = 1;

// Mirrors a form on screen. The headless view does nothing but run the
// modal loop it is given; the Win32 view creates real windows.
class View {
public:
    virtual ~View() = default;
    virtual void Created(Form& form) = 0;
    // Returns once the form is hidden.
    virtual void ShowModal(Form& form) = 0;
    virtual void Changed(Control& control, Prop prop) = 0;
    virtual void FormChanged(Form& form, Prop prop) = 0;
    virtual std::int64_t WindowHandle(const Form& form) = 0;
    virtual std::int64_t WindowHandle(const Control& control) = 0;
};

class Form : public Surface {
public:
    explicit Form(std::string name);
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }
    const std::vector<Control*>& Controls() const { return controls_; }
    // The controls by TabIndex.
    const std::vector<Control*>& TabOrder() const { return tabOrder_; }
    Control* Find(const std::string& name) const;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string text);
    void Move(int left, int top) { Place(left, top, Width(), Height()); }

    const Font& GetFont() const { return font_; }
    void SetFont(const std::string& name, double size);
    bool keyPreview = true;

    bool Loaded() const { return loaded_; }
    // Runs Load once, on the first touch.
    void EnsureLoaded();
    bool Visible() const { return visible_; }
    void ShowModal();
    void Hide();

    Control* ActiveControl() const { return active_; }
    // Moves the focus: LostFocus of the old control, then GotFocus of the new.
    void SetFocusTo(Control* control);

    std::int64_t WindowHandle() const;
    std::int64_t WindowHandle(const Control& control) const;

    View* GetView() const { return view_; }
    void SetView(View* view);
    // The view new forms are shown in; set once by the runner or the library,
    // or for one thread by a ThreadView.
    static View*& DefaultView();

    Handler Load;
    KeyHandler KeyDown, KeyUp;
    std::function<void(int& cancel, int unloadMode)> QueryUnload;
    MouseHandler MouseMove, MouseUp;

private:
    friend class Control;
    void Register(Control* control) {
        controls_.push_back(control);
        tabOrder_.push_back(control);
    }
    int TabIndexOf(const Control* control) const;
    void SetTabIndexOf(Control* control, int index);
    void Notify(Prop prop) override;

    std::string name_;
    std::vector<Control*> controls_;
    std::vector<Control*> tabOrder_;
    std::string caption_;
    Font font_;
    bool loaded_ = false;
    bool visible_ = false;
    Control* active_ = nullptr;
    View* view_ = nullptr;
};

using ThreadView = base::ThreadOwn<View*>;

}  // namespace forms
