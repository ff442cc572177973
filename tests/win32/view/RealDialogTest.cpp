// The real dialog under Wine: a whole session in this process, on the real
// windows of the Win32 view, the stand-in host's own objects behind it. One
// process per screen and language (the make file runs this at 96 and 144
// pixels per inch, in English and Japanese): every check runs inside the
// dialog's modal show.
//
// Wine gives accessible names (captions, and the label before an edit box
// or combo) but no roles or states, so names are what is checked there.
#include "base/Text.h"
#include "command/DefSymbolBehavior.h"
#include "command/DefineSymBehavior.h"
#include "platform/portable/FileRegistry.h"
#include "host/StandIn.h"
#include "platform/portable/HeadlessScreen.h"
#include "platform/win32/Com.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Services.h"
#include "view/ControlWindows.h"
#include "view/GridWindow.h"
#include "view/Win32View.h"
#include "view/WindowClasses.h"
#include "forms/UserInput.h"
#include "session/HeadlessUi.h"
#include "session/SessionLog.h"

#include <gtest/gtest.h>
#include <dlgs.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

using platform::win32::Narrow;
using platform::win32::Wide;
using platform::win32::view::Win32View;

constexpr char kDocument[] = R"({
  "attributes": [ {"name": "_GlueToTarget", "type": 11, "value": true},
                  {"name": "Width", "type": 3, "value": 12},
                  {"name": "Finish", "type": 8, "value": "Matt"},
                  {"name": "Maker", "type": 8, "value": "Tessaly"} ],
  "symbolDefinition": {"standardActions": {"3": "Door.Swing"},
                       "customActions": [ {"name": "Open", "progId": "Door.Open"} ],
                       "symbolParameters": [ {"name": "Swing", "target": "d2"} ]},
  "dimensions": [ {"id": "d1", "name": "Dim1", "constraint": true, "dimensionType": 1, "value": 0.025, "formula": ""},
                  {"id": "d2", "name": "Leaf", "constraint": false, "dimensionType": 2, "value": 1.5, "formula": "Dim1*2"} ],
  "variables": [ {"id": "v1", "name": "x", "unitsType": 1, "value": 2.5, "formula": "Dim1*2"} ]
})";

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::wstring Env(const wchar_t* name, const wchar_t* fallback) {
    const wchar_t* value = _wgetenv(name);
    return value && *value ? value : fallback;
}

HMODULE resources = nullptr;  // the add-in library, as data: its cursors
std::ostringstream* sessionLog = nullptr;  // the log of the session RunDialog runs

// One session whose modal show runs `checks` on the real windows; the
// document as the session left it.
std::string RunDialog(const std::function<void(command::DefineSymBehavior&, Win32View&)>& checks,
                      const char* document = kDocument) {
    std::ostringstream logText;
    sessionLog = &logText;
    session::SessionLog log(&logText);
    host::CallCounter counter;
    host::FileRegistry registry;
    platform::win32::Win32Modules modules;
    platform::win32::Win32Locale locale;
    platform::portable::HeadlessScreen screen;
    screen.AddWindow(0x10010, {0, 0, 1024, 768});
    session::HeadlessUi ui(log);
    host::StandInOptions options;
    host::StandIn standIn(host::ParseDocument(document, "door.sym"), counter, log, options);
    standIn.SetLocale(locale.UserDefaultLcid());

    // The cursors live in the add-in library.
    resources = LoadLibraryExW((ExeFolder() + L"\\tslSymbolBehavior412.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    Win32View view(resources);
    view.SetDriver([&](forms::Form& form) { checks(static_cast<command::DefineSymBehavior&>(form), view); });
    platform::win32::Win32Clipboard clipboard;
    platform::Current() = {&registry, &modules, &locale, &screen, &ui, &clipboard};
    command::SetHostFamily(&standIn);
    forms::Form::DefaultView() = &view;
    {
        auto instance = std::make_unique<command::DefSymbolBehavior>();
        auto basic = standIn.NewBasicCommand();
        command::Ref<command::BasicCommand> handed = basic;
        instance->Command_Initialize(handed);
        basic->RaiseInitialize();
        if (!basic->done) {
            basic->RaiseActivate();
            basic->RaiseDeactivate();
        }
        basic->RaiseTerminate();
        if (instance->Dialog()) view.Release(*instance->Dialog());
    }
    forms::Form::DefaultView() = nullptr;
    command::SetHostFamily(nullptr);
    platform::Current() = {};
    if (resources) FreeLibrary(resources);
    resources = nullptr;
    sessionLog = nullptr;
    return host::SerializeDocument(standIn.Document());
}

// A moment for the window manager and the server, with the messages run.
void Settle(Win32View& view, int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        view.Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT);
    }
    view.Pump();
}

void ShowTab(command::DefineSymBehavior& dialog, Win32View& view, int tab) {
    dialog.tabSymBehavior.UserSelect(tab);
    Settle(view, 2);
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// DrawTextW's own measure of a caption in the control's font.
SIZE Measured(HWND hwnd, const std::wstring& text) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return {r.right - r.left, std::max<LONG>(r.bottom - r.top, metrics.tmHeight)};
}

// The headings of a grid that its cells or its client edge cut, "" when
// every one reads whole: a heading scrolled out of view is cut too.
std::string GridHeadingClipping(HWND hwnd, const forms::Grid& grid) {
    using platform::win32::view::GridWindow;
    RECT client{};
    GetClientRect(hwnd, &client);
    std::string problem;
    for (int row = 0; row < grid.fixedRows && row < grid.Rows(); ++row)
        for (int col = 0; col < grid.Cols(); ++col) {
            const std::string& heading = grid.TextMatrix(row, col);
            if (heading.empty()) continue;
            const RECT cell = GridWindow{hwnd}.CellRect(row, col);
            const LONG end = cell.left + GridWindow::kTextMargin + Measured(hwnd, Wide(heading)).cx + GridWindow::kTextMargin;
            if (IsRectEmpty(&cell) || end > std::min(cell.right, client.right))
                problem += "heading \"" + heading + "\" needs up to x " + std::to_string(end) + ", its cell ends at " +
                           std::to_string(cell.right) + ", the client at " + std::to_string(client.right) + "; ";
        }
    return problem;
}

// What is cut off of the control's text, "" when it all shows.
std::string Clipping(HWND hwnd) {
    const std::wstring cls = ClassOf(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    LONG need = 0, needHeight = 0;
    if (_wcsicmp(cls.c_str(), L"Edit") == 0) {
        RECT format{};
        SendMessageW(hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        needHeight = Measured(hwnd, L"Ag").cy;
        client = format;
    } else if (text.empty()) {
        return "";
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        const LONG type = style & BS_TYPEMASK;
        const SIZE t = Measured(hwnd, text);
        const bool mark = type == BS_CHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON;
        need = t.cx + (mark ? GetSystemMetrics(SM_CXMENUCHECK) + 2 : 4);
        needHeight = t.cy;
    } else if (_wcsicmp(cls.c_str(), L"Static") == 0 || cls == L"SymPropsContainer") {
        const SIZE t = Measured(hwnd, text);
        need = t.cx + (cls == L"SymPropsContainer" ? 16 : 0);
        needHeight = t.cy;
    } else {
        return "";
    }
    std::string problem;
    if (need > client.right - client.left)
        problem += "needs " + std::to_string(need) + " px wide, has " + std::to_string(client.right - client.left) + "; ";
    if (needHeight > client.bottom - client.top)
        problem += "needs " + std::to_string(needHeight) + " px high, has " + std::to_string(client.bottom - client.top);
    return problem;
}

std::wstring AccessibleName(HWND hwnd) {
    IAccessible* accessible = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&accessible));
    if (FAILED(hr) || !accessible) return L"(no accessible object)";
    VARIANT self;
    VariantInit(&self);
    V_VT(&self) = VT_I4;
    V_I4(&self) = CHILDID_SELF;
    BSTR name = nullptr;
    accessible->get_accName(self, &name);
    std::wstring out = name ? name : L"";
    SysFreeString(name);
    accessible->Release();
    return out;
}

// Every control of the page (and the four buttons) that shows.
std::vector<forms::Control*> ShownControls(command::DefineSymBehavior& dialog, Win32View& view) {
    std::vector<forms::Control*> shown;
    for (forms::Control* c : dialog.Controls()) {
        HWND hwnd = view.ControlWindow(*c);
        if (hwnd && IsWindowVisible(hwnd) && !(c->GetKind() == forms::Kind::Frame && !c->Container())) shown.push_back(c);
    }
    return shown;
}

// Controls are reached by name: the pages keep them where they like.
template <class T>
T& Named(forms::Form& form, const char* name) {
    forms::Control* c = form.Find(name);
    if (!c) throw std::runtime_error(std::string("no control ") + name);
    return dynamic_cast<T&>(*c);
}

std::string Group() { return Narrow(Env(L"SYMPROPS_VIEW_GROUP", L"96-en")); }

TEST(RealDialog, ScreenIsAtThePixelsPerInchOfTheRun) {
    const int wanted = std::stoi(Env(L"SYMPROPS_VIEW_DPI", L"96"));
    RunDialog([&](command::DefineSymBehavior&, Win32View& view) { EXPECT_EQ(view.PixelsPerInch(), wanted); });
}

TEST(RealDialog, NoTextIsClippedOrCoveredOnAnyPage) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Settle(view);
        for (int tab = 1; tab <= 7; ++tab) {
            ShowTab(dialog, view, tab);
            for (forms::Control* c : ShownControls(dialog, view)) {
                EXPECT_EQ(Clipping(view.ControlWindow(*c)), "") << Group() << " tab " << tab << ": " << c->Name();
                if (auto* grid = dynamic_cast<forms::Grid*>(c)) {
                    EXPECT_EQ(GridHeadingClipping(view.ControlWindow(*c), *grid), "") << Group() << " tab " << tab << ": " << c->Name();
                }
            }
            // Every control lies inside its parent: nothing is cut at a page's edge.
            for (forms::Control* c : ShownControls(dialog, view)) {
                HWND hwnd = view.ControlWindow(*c);
                HWND parent = GetParent(hwnd);
                RECT r{}, client{};
                GetWindowRect(hwnd, &r);
                MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
                GetClientRect(parent, &client);
                if (c->GetKind() == forms::Kind::ComboBox) r.bottom = r.top + 1;  // its dropped list may go beyond
                RECT both{};
                IntersectRect(&both, &r, &client);
                EXPECT_TRUE(EqualRect(&both, &r)) << Group() << " tab " << tab << ": " << c->Name() << " goes beyond its parent";
            }
            // Nothing shown covers another control beside it.
            const auto shown = ShownControls(dialog, view);
            for (std::size_t i = 0; i < shown.size(); ++i)
                for (std::size_t k = i + 1; k < shown.size(); ++k) {
                    HWND a = view.ControlWindow(*shown[i]), b = view.ControlWindow(*shown[k]);
                    if (GetParent(a) != GetParent(b)) continue;
                    RECT ra{}, rb{}, both{};
                    GetWindowRect(a, &ra);
                    GetWindowRect(b, &rb);
                    EXPECT_FALSE(IntersectRect(&both, &ra, &rb))
                        << Group() << " tab " << tab << ": " << shown[i]->Name() << " overlaps " << shown[k]->Name();
                }
            // Every tab of the strip is on screen, none scrolled away.
            platform::win32::view::TabControl tabs{{view.ControlWindow(dialog.tabSymBehavior)}};
            RECT client{};
            GetClientRect(tabs.hwnd, &client);
            for (int t = 0; t < tabs.Count(); ++t) EXPECT_LE(tabs.ItemRect(t).right, client.right) << Group() << " tab " << t + 1;
        }
    });
}

TEST(RealDialog, EveryControlHasAnAccessibleName) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Settle(view);
        for (int tab = 1; tab <= 7; ++tab) {
            ShowTab(dialog, view, tab);
            for (forms::Control* c : ShownControls(dialog, view)) {
                const std::wstring name = AccessibleName(view.ControlWindow(*c));
                EXPECT_FALSE(name.empty()) << Group() << " tab " << tab << ": " << c->Name() << " has no name";
                // The caption as read aloud: without its mnemonic's mark.
                const auto spoken = [](std::string caption) {
                    for (std::size_t at = caption.find('&'); at != std::string::npos; at = caption.find('&', at + 1))
                        caption.erase(at, 1);
                    return caption;
                };
                if (auto* box = dynamic_cast<forms::CheckBox*>(c)) {
                    EXPECT_EQ(Narrow(name), spoken(box->Caption()));
                }
                if (auto* button = dynamic_cast<forms::Button*>(c)) {
                    EXPECT_EQ(Narrow(name), spoken(button->Caption()));
                }
            }
        }
    });
}

TEST(RealDialog, ScreenshotOfEveryTab) {
    const std::filesystem::path folder = std::filesystem::path(ExeFolder()).parent_path() / "screenshots" / Group();
    std::filesystem::create_directories(folder);
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Settle(view);
        for (int tab = 1; tab <= 7; ++tab) {
            ShowTab(dialog, view, tab);
            const auto file = folder / ("tab-" + std::to_string(tab) + ".png");
            EXPECT_TRUE(view.Capture(file.wstring())) << file.string();
        }
    });
}

// A real Ctrl+Tab from the keyboard: the form sees it before the control.
TEST(RealDialog, CtrlTabKeystrokeSwitchesTabs) {
    if (Group() != "96-en") GTEST_SKIP() << "checked once, at 96 pixels per inch in English";
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        HWND window = view.DialogWindow();
        SetForegroundWindow(window);
        Settle(view, 10);
        Named<forms::TextBox>(dialog, "txtAngle").SetFocus();
        Settle(view);
        const auto press = [&](std::initializer_list<WORD> keys) {
            std::vector<INPUT> inputs;
            for (WORD k : keys) inputs.push_back({INPUT_KEYBOARD, {.ki = {k, 0, 0, 0, 0}}});
            for (auto it = keys.end(); it != keys.begin();) inputs.push_back({INPUT_KEYBOARD, {.ki = {*--it, 0, KEYEVENTF_KEYUP, 0, 0}}});
            SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
            Settle(view, 6);
        };
        platform::win32::view::TabControl tabs{{view.ControlWindow(dialog.tabSymBehavior)}};
        press({VK_CONTROL, VK_TAB});
        EXPECT_EQ(dialog.tabSymBehavior.SelectedIndex(), 2);
        EXPECT_EQ(tabs.CurSel(), 1);
        EXPECT_TRUE(IsWindowVisible(view.ControlWindow(*dialog.Frame1[1])));
        EXPECT_FALSE(IsWindowVisible(view.ControlWindow(*dialog.Frame1[0])));
        // The focus is on the strip, never on a control of the hidden page.
        EXPECT_EQ(GetFocus(), tabs.hwnd);
        press({VK_CONTROL, VK_SHIFT, VK_TAB});
        press({VK_CONTROL, VK_SHIFT, VK_TAB});
        EXPECT_EQ(dialog.tabSymBehavior.SelectedIndex(), 7);
        EXPECT_EQ(tabs.CurSel(), 6);
        press({VK_F1});
        EXPECT_EQ(dialog.tabSymBehavior.helpContextId, 42016);
    });
}

// Press on a row, move over two more, release: the list's mouse events in
// the model, from real messages, with the rows the real control reports.
TEST(RealDialog, ListViewPressMovesAndReleaseReachTheModel) {
    if (Group() != "96-en") GTEST_SKIP() << "checked once, at 96 pixels per inch in English";
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        ShowTab(dialog, view, 2);
        auto& list = Named<forms::ListView>(dialog, "lvwCustomProps");
        if (list.RowCount() < 3) {
            list.ClearRows();
            for (const char* name : {"Width", "Finish", "Maker"}) list.AddRow(name);
        }
        Settle(view);
        std::vector<std::string> events;
        const auto record = [&](const char* what) {
            return [&, what](const forms::MouseArgs& a) {
                events.push_back(std::string(what) + " button " + std::to_string(a.button) + " row " +
                                 std::to_string(list.Geometry().HitTest(a.x, a.y)));
            };
        };
        list.MouseDown = record("down");
        list.MouseMove = record("move");
        list.MouseUp = record("up");
        HWND hwnd = view.ControlWindow(list);
        platform::win32::view::ReportList rows{{hwnd}};
        const auto at = [&](int index) {
            const RECT r = rows.ItemRect(index);
            return MAKELPARAM(r.left + 20, (r.top + r.bottom) / 2);
        };
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(0));
        PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(1));
        PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(2));
        PostMessageW(hwnd, WM_LBUTTONUP, 0, at(2));
        Settle(view);
        EXPECT_EQ(events, (std::vector<std::string>{"down button 1 row 1", "move button 1 row 2", "move button 1 row 3",
                                                    "up button 1 row 3"}));
        EXPECT_EQ(list.SelectedRow(), 1);
        EXPECT_EQ(rows.Selected(), 0);
        EXPECT_EQ(dialog.ActiveControl(), &list);
        list.MouseDown = list.MouseMove = list.MouseUp = nullptr;
    });
}

}  // namespace

namespace {

// A change the model makes shows in the window at once and comes back as no
// event of the user's; a change made in the window reaches the model once.
TEST(RealDialog, ModelChangesShowWithoutEchoes) {
    if (Group() != "96-en") GTEST_SKIP() << "checked once, at 96 pixels per inch in English";
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Settle(view);
        auto& txtAngle = Named<forms::TextBox>(dialog, "txtAngle");
        auto& chkLeader = Named<forms::CheckBox>(dialog, "chkLeader");
        auto& cboOutput = Named<forms::ComboBox>(dialog, "cboOutput");
        int changes = 0, clicks = 0, comboClicks = 0;
        txtAngle.Change = [&] { ++changes; };
        chkLeader.Click = [&] { ++clicks; };
        cboOutput.Click = [&] { ++comboClicks; };
        txtAngle.SetText("12.5");
        chkLeader.SetEnabled(true);
        chkLeader.SetValue(chkLeader.Value() ? 0 : 1);
        cboOutput.SetListIndex(cboOutput.ListIndex() == 1 ? 2 : 1);
        Settle(view);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(comboClicks, 1);
        platform::win32::view::Window angle{view.ControlWindow(txtAngle)};
        EXPECT_EQ(Narrow(angle.Text()), "12.5");
        EXPECT_EQ(platform::win32::view::CheckButton{{view.ControlWindow(chkLeader)}}.Checked(),
                  chkLeader.Value() == 1);
        EXPECT_EQ(platform::win32::view::ComboList{{view.ControlWindow(cboOutput)}}.CurSel(),
                  cboOutput.ListIndex());
        // The user's edit in the window: one Change, the model's text the window's.
        SetFocus(angle.hwnd);
        SendMessageW(angle.hwnd, EM_SETSEL, 0, -1);
        SendMessageW(angle.hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"30"));
        Settle(view);
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(txtAngle.Text(), "30");
        EXPECT_EQ(dialog.ActiveControl(), &txtAngle);
        txtAngle.Change = nullptr;
        chkLeader.Click = nullptr;
        cboOutput.Click = nullptr;
    });
}

}  // namespace

namespace {

// The model's custom pointer is the library's cursor, over the control that
// has it, as soon as the model sets it.
TEST(RealDialog, CustomPointersAreTheLibrarysCursors) {
    if (Group() != "96-en") GTEST_SKIP() << "checked once, at 96 pixels per inch in English";
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        ShowTab(dialog, view, 2);
        auto& list = Named<forms::ListView>(dialog, "lvwCustomProps");
        HWND hwnd = view.ControlWindow(list);
        RECT r{};
        GetWindowRect(hwnd, &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Settle(view);
        HCURSOR dropTarget = view.CursorFor(101);
        ASSERT_NE(dropTarget, nullptr);
        list.SetMouseIcon(101);
        list.SetMousePointer(forms::kPointerCustom);
        Settle(view);
        EXPECT_EQ(GetCursor(), dropTarget);
        list.SetMousePointer(forms::kPointerDefault);
        Settle(view);
        EXPECT_NE(GetCursor(), dropTarget);
        // The form's own pointer over the dialog itself.
        dialog.SetMouseIcon(102);
        dialog.SetMousePointer(forms::kPointerCustom);
        RECT client{};
        GetClientRect(view.DialogWindow(), &client);
        POINT corner{client.right - 3, client.bottom - 3};
        ClientToScreen(view.DialogWindow(), &corner);
        SetCursorPos(corner.x, corner.y);
        Settle(view);
        EXPECT_EQ(GetCursor(), view.CursorFor(102));
        dialog.SetMousePointer(forms::kPointerDefault);
    });
}

}  // namespace

namespace {

// symhost.exe without a script shows the dialog for a person: it waits for
// them, here for the close box.
TEST(RealDialog, SymhostWithoutAScriptWaitsForThePerson) {
    if (Group() != "96-en") GTEST_SKIP() << "checked once, at 96 pixels per inch in English";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto folder = std::filesystem::path(temp) / ("symhost-person-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const auto document = folder / "door.sym";
    std::ofstream(document, std::ios::binary) << kDocument;
    const auto log = folder / "log";
    std::wstring command = L"\"" + ExeFolder() + L"\\symhost.exe\" run \"" + document.wstring() + L"\" --log \"" +
                           log.wstring() + L"\" --registry \"" + (folder / "registry.json").wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    struct Search {
        DWORD pid;
        HWND found;
    } search{process.dwProcessId, nullptr};
    for (int i = 0; i < 200 && !search.found; ++i) {
        EnumWindows(
            [](HWND hwnd, LPARAM data) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(data);
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                if (pid == s.pid && IsWindowVisible(hwnd) && ClassOf(hwnd) == L"SymPropsDialog") s.found = hwnd;
                return s.found == nullptr;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    ASSERT_NE(search.found, nullptr) << "no dialog shown";
    // Still waiting for the person a moment later.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT));
    const LONG style = GetWindowLongW(search.found, GWL_STYLE), exStyle = GetWindowLongW(search.found, GWL_EXSTYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) << std::hex << style;
    EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU)) << std::hex << style;
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW) << std::hex << exStyle;
    EXPECT_NE(GetWindow(search.found, GW_OWNER), nullptr) << "an owned window stays out of the task bar";
    // F1 from the person opens the help, and the log says so.
    const UINT scan = MapVirtualKeyW(VK_F1, MAPVK_VK_TO_VSC);
    PostMessageW(search.found, WM_KEYDOWN, VK_F1, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageW(search.found, WM_KEYUP, VK_F1, 1 | (static_cast<LPARAM>(scan) << 16) | (3 << 30));
    Sleep(500);
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u);
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"summary\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("{\"event\":\"help\",\"file\":\".chm\",\"command\":15,\"topic\":42017}"), std::string::npos)
        << text.str();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace

// ------------------------------------------------ real keys and the mouse
// Each gesture below goes through the X server as a person's would
// (SendInput), at every screen and in both languages.
namespace {

using platform::win32::view::CheckButton;
using platform::win32::view::ComboList;
using platform::win32::view::GridWindow;
using platform::win32::view::ReportList;
using platform::win32::view::TabControl;

// Key events in the order given: {key, true} goes down, {key, false} up.
void KeyEvents(Win32View& view, std::initializer_list<std::pair<WORD, bool>> events) {
    std::vector<INPUT> inputs;
    for (const auto& [key, down] : events) inputs.push_back({INPUT_KEYBOARD, {.ki = {key, 0, down ? 0u : KEYEVENTF_KEYUP, 0, 0}}});
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Settle(view, 6);
}

// The keys pressed in order and let go in the reverse order.
void Press(Win32View& view, std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD k : keys) inputs.push_back({INPUT_KEYBOARD, {.ki = {k, 0, 0, 0, 0}}});
    for (auto it = keys.end(); it != keys.begin();) inputs.push_back({INPUT_KEYBOARD, {.ki = {*--it, 0, KEYEVENTF_KEYUP, 0, 0}}});
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Settle(view, 6);
}

// Letters typed on the keyboard, capitals with Shift.
void TypeLetters(Win32View& view, const std::string& text) {
    for (char ch : text) {
        const WORD key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(ch)));
        if (std::isupper(static_cast<unsigned char>(ch))) Press(view, {VK_SHIFT, key});
        else Press(view, {key});
    }
}

void MouseTo(POINT screen) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT move{INPUT_MOUSE, {.mi = {screen.x * 65535 / (w - 1), screen.y * 65535 / (h - 1), 0,
                                   MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 0, 0}}};
    SendInput(1, &move, sizeof move);
}

void Button(bool down) {
    INPUT press{INPUT_MOUSE, {.mi = {0, 0, 0, static_cast<DWORD>(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP), 0, 0}}};
    SendInput(1, &press, sizeof press);
}

POINT OnScreen(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    return client;
}

void ClickAt(Win32View& view, POINT screen) {
    MouseTo(screen);
    Settle(view, 2);
    Button(true);
    Settle(view, 2);
    Button(false);
    Settle(view, 4);
}

// The dialog in front, ready for the keyboard.
void Front(Win32View& view) {
    SetForegroundWindow(view.DialogWindow());
    Settle(view, 10);
}

// Focus given by the model, as the dialog itself would.
void FocusOn(Win32View& view, forms::Control& control) {
    forms::UserFocus(control);
    Settle(view, 3);
}

bool Focused(Win32View& view, const forms::Control& control) {
    HWND focus = GetFocus(), hwnd = view.ControlWindow(control);
    return focus && (focus == hwnd || IsChild(hwnd, focus));
}

// The colours of a window's client area as on screen, row by row.
std::vector<COLORREF> Pixels(HWND hwnd, RECT area) {
    HDC screen = GetDC(nullptr);
    const POINT origin = OnScreen(hwnd, {area.left, area.top});
    const int w = area.right - area.left, h = area.bottom - area.top;
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(GetPixel(screen, origin.x + x, origin.y + y));
    ReleaseDC(nullptr, screen);
    return out;
}

std::vector<COLORREF> ClientPixels(Win32View& view, HWND hwnd) {
    Settle(view, 4);
    RECT client{};
    GetClientRect(hwnd, &client);
    return Pixels(hwnd, client);
}

// The parameters grid's editable combo as a person clicking the first
// row's parameter cell has it: shown, with the focus in its field.
struct OpenedCombo {
    forms::Grid& grid;
    forms::ComboBox& combo;
    ComboList box;
};
OpenedCombo OpenParameterCombo(command::DefineSymBehavior& dialog, Win32View& view) {
    Front(view);
    ShowTab(dialog, view, 3);
    auto& grid = Named<forms::Grid>(dialog, "mfgSymParameters");
    auto& combo = Named<forms::ComboBox>(dialog, "cboSymParameter");
    forms::UserClickCell(grid, 1, 4);
    FocusOn(view, combo);
    return {grid, combo, ComboList{{view.ControlWindow(combo)}}};
}

// What a person typing in the editable combo sees: the letters in order.
TEST(RealInput, TypingInTheEditableComboKeepsTheCaret) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        auto [grid, combo, box] = OpenParameterCombo(dialog, view);
        SendMessageW(box.EditHandle(), EM_SETSEL, 0, -1);
        TypeLetters(view, "Span");
        EXPECT_EQ(Narrow(platform::win32::view::Window{box.EditHandle()}.Text()), "Span") << Group();
        EXPECT_EQ(combo.Text(), "Span") << Group();
        // The model's own change keeps the caret where the person left it.
        DWORD start = 0, end = 0;
        SendMessageW(box.EditHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 4u);
        combo.SetText("Spans");
        Settle(view);
        SendMessageW(box.EditHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 4u) << Group();
        EXPECT_EQ(end, 4u) << Group();
        // A name of the list typed letter by letter, then more, then Tab: the
        // grid takes what was typed.
        const std::string entry = combo.Items().at(0);
        if (!std::all_of(entry.begin(), entry.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
            return;  // Japanese names are not typed with letter keys
        SendMessageW(box.EditHandle(), EM_SETSEL, 0, -1);
        TypeLetters(view, entry);
        EXPECT_EQ(combo.Text(), entry) << Group();
        TypeLetters(view, "x");
        EXPECT_EQ(combo.Text(), entry + "x") << Group();
        Press(view, {VK_BACK});
        Press(view, {VK_TAB});
        EXPECT_EQ(grid.TextMatrix(1, 4), entry) << Group();
    });
}

// The editable combo's choice follows its text on the real windows as in
// the model: letters typed over an entry chosen with Down come out in order
// and leave no entry chosen; F4 drops the list and chooses the first entry
// that begins with the text, case aside, and Up and Down after an edit
// start from that entry.
TEST(RealInput, TheEditableCombosChoiceFollowsItsText) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        auto [grid, combo, box] = OpenParameterCombo(dialog, view);
        HWND edit = box.EditHandle();
        const auto shows = [&](const std::string& text, int index) {
            EXPECT_EQ(Narrow(platform::win32::view::Window{edit}.Text()), text) << Group();
            EXPECT_EQ(combo.Text(), text) << Group();
            EXPECT_EQ(box.CurSel(), index) << Group();
            EXPECT_EQ(combo.ListIndex(), index) << Group();
        };
        const int last = combo.ListCount() - 1;
        const std::string entry = combo.Items().at(static_cast<std::size_t>(last));
        if (entry.size() < 2 || !std::all_of(entry.begin(), entry.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
            return;  // Japanese names are not typed with letter keys
        const std::string start = base::ToLower(entry.substr(0, 2));
        SendMessageW(edit, EM_SETSEL, 0, -1);
        TypeLetters(view, start);
        Press(view, {VK_DOWN});
        shows(entry, last);
        TypeLetters(view, "Span");
        shows("Span", -1);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        TypeLetters(view, start);
        shows(start, -1);
        // The pointer away from where the list drops: over it, the list follows the pointer.
        MouseTo({0, 0});
        Press(view, {VK_F4});
        ASSERT_TRUE(SendMessageW(view.ControlWindow(combo), CB_GETDROPPEDSTATE, 0, 0)) << Group();
        shows(entry, last);
        Press(view, {VK_RETURN});
        EXPECT_FALSE(SendMessageW(view.ControlWindow(combo), CB_GETDROPPEDSTATE, 0, 0)) << Group();
        shows(entry, last);
        // The entry's whole text typed again is an edit all the same.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        TypeLetters(view, entry);
        shows(entry, -1);
    });
}

// Enter in an open list takes the entry and leaves the dialog open; Escape
// closes the list alone.
TEST(RealInput, EnterAndEscapeInAnOpenListCloseTheList) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        auto& combo = Named<forms::ComboBox>(dialog, "cboOutput");
        FocusOn(view, combo);
        HWND hwnd = view.ControlWindow(combo);
        combo.SetListIndex(0);
        Settle(view);
        Press(view, {VK_MENU, VK_DOWN});
        ASSERT_TRUE(SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0)) << Group();
        // The open list starts from the first entry: on a loaded machine
        // Wine may take the Down of Alt+Down as a move as well. The test is
        // about what Enter and Escape keep.
        SendMessageW(hwnd, CB_SETCURSEL, 0, 0);
        const int opened = 0;
        Press(view, {VK_DOWN});
        Press(view, {VK_RETURN});
        EXPECT_FALSE(SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0)) << Group();
        EXPECT_TRUE(dialog.Visible()) << Group();
        EXPECT_EQ(combo.ListIndex(), opened + 1) << Group();
        EXPECT_EQ(ComboList{{hwnd}}.CurSel(), opened + 1) << Group();
        Press(view, {VK_MENU, VK_DOWN});
        ASSERT_TRUE(SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0)) << Group();
        Press(view, {VK_ESCAPE});
        EXPECT_FALSE(SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0)) << Group();
        EXPECT_TRUE(dialog.Visible()) << Group();
        EXPECT_EQ(combo.ListIndex(), opened + 1) << Group();
    });
}

// Ctrl let go before Tab, as `xdotool key ctrl+Tab` does, still counts.
TEST(RealInput, CtrlTabCountsWhicheverKeyIsLetGoFirst) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        KeyEvents(view, {{VK_CONTROL, true}, {VK_TAB, true}, {VK_CONTROL, false}, {VK_TAB, false}});
        EXPECT_EQ(dialog.tabSymBehavior.SelectedIndex(), 2) << Group();
        KeyEvents(view, {{VK_CONTROL, true}, {VK_SHIFT, true}, {VK_TAB, true}, {VK_SHIFT, false}, {VK_CONTROL, false},
                         {VK_TAB, false}});
        EXPECT_EQ(dialog.tabSymBehavior.SelectedIndex(), 1) << Group();
        // Tab alone after Ctrl was let go is a plain Tab.
        KeyEvents(view, {{VK_CONTROL, true}, {VK_CONTROL, false}, {VK_TAB, true}, {VK_TAB, false}});
        EXPECT_EQ(dialog.tabSymBehavior.SelectedIndex(), 1) << Group();
    });
}

// Every caption on a page has a mnemonic of its own, the four buttons
// below the pages counted; Alt and a label's letter go to its field, a
// check box's letter toggles it.
TEST(RealInput, MnemonicsAreUniqueOnEveryPageAndAltReachesThem) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        for (int tab = 1; tab <= 7; ++tab) {
            ShowTab(dialog, view, tab);
            std::set<int> seen;
            for (forms::Control* c : ShownControls(dialog, view)) {
                auto* captioned = dynamic_cast<forms::Captioned*>(c);
                if (!captioned || captioned->Caption().empty()) continue;
                const int key = forms::MnemonicOf(captioned->Caption());
                EXPECT_NE(key, 0) << Group() << " tab " << tab << ": " << c->Name() << " \"" << captioned->Caption() << "\"";
                EXPECT_TRUE(key == 0 || seen.insert(key).second)
                    << Group() << " tab " << tab << ": " << c->Name() << " shares " << static_cast<char>(key);
            }
        }
        ShowTab(dialog, view, 1);
        auto& angle = Named<forms::TextBox>(dialog, "txtAngle");
        auto& label = Named<forms::Label>(dialog, "lblStepRotation");
        auto& handles = Named<forms::CheckBox>(dialog, "chkMirrorHandles");
        FocusOn(view, dialog.tabSymBehavior);
        Press(view, {VK_MENU, static_cast<WORD>(forms::MnemonicOf(label.Caption()))});
        EXPECT_TRUE(Focused(view, angle)) << Group();
        EXPECT_EQ(dialog.ActiveControl(), &angle) << Group();
        if (handles.Enabled()) {
            const int before = handles.Value();
            Press(view, {VK_MENU, static_cast<WORD>(forms::MnemonicOf(handles.Caption()))});
            EXPECT_NE(handles.Value(), before) << Group();
            EXPECT_EQ(CheckButton{{view.ControlWindow(handles)}}.Checked(), handles.Value() == 1) << Group();
            EXPECT_TRUE(Focused(view, handles)) << Group();
        }
        EXPECT_TRUE(dialog.Visible());
    });
}

// After Space toggles a check box, the box on screen is what a fresh paint
// of it shows: its focus rectangle too.
TEST(RealInput, SpaceKeepsTheFocusRectangle) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        forms::CheckBox* first = nullptr;
        for (forms::Control* c : ShownControls(dialog, view))
            if (auto* check = dynamic_cast<forms::CheckBox*>(c); check && !first && check->Usable()) first = check;
        ASSERT_NE(first, nullptr);
        forms::CheckBox& box = *first;
        HWND hwnd = view.ControlWindow(box);
        FocusOn(view, box);
        for (int press = 1; press <= 2; ++press) {
            const int before = box.Value();
            Press(view, {VK_SPACE});
            EXPECT_NE(box.Value(), before) << Group() << " press " << press;
            const auto shown = ClientPixels(view, hwnd);
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            EXPECT_TRUE(shown == ClientPixels(view, hwnd)) << Group() << " press " << press;
        }
    });
}

// Top, Center and Bottom are one Tab stop; the arrow keys move and select.
TEST(RealInput, OptionButtonsAreOneGroup) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        auto& top = Named<forms::OptionButton>(dialog, "optTop");
        auto& center = Named<forms::OptionButton>(dialog, "optCenter");
        auto& bottom = Named<forms::OptionButton>(dialog, "optBottom");
        if (!top.Usable()) GTEST_SKIP() << "the position options are off for this symbol";
        top.SetValue(true);
        FocusOn(view, top);
        Press(view, {VK_DOWN});
        EXPECT_TRUE(center.Value()) << Group();
        EXPECT_TRUE(Focused(view, center)) << Group();
        EXPECT_TRUE(CheckButton{{view.ControlWindow(center)}}.Checked()) << Group();
        EXPECT_FALSE(CheckButton{{view.ControlWindow(top)}}.Checked()) << Group();
        Press(view, {VK_UP});
        Press(view, {VK_UP});
        EXPECT_TRUE(bottom.Value()) << Group();
        // One stop: Tab leaves the group, Shift+Tab comes back to the chosen one.
        Press(view, {VK_TAB});
        EXPECT_NE(dialog.ActiveControl(), &top) << Group();
        EXPECT_NE(dialog.ActiveControl(), &center) << Group();
        EXPECT_NE(dialog.ActiveControl(), &bottom) << Group();
        Press(view, {VK_SHIFT, VK_TAB});
        EXPECT_TRUE(Focused(view, bottom)) << Group();
    });
}

// The attributes list: whatever the drag, the fields show the row that is
// highlighted; over the dialog, the page and the strip the pointer says no drop.
TEST(RealInput, ADragShowsItsRowAndTheNoDropPointer) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        ShowTab(dialog, view, 2);
        auto& list = Named<forms::ListView>(dialog, "lvwCustomProps");
        auto& name = Named<forms::TextBox>(dialog, "txtAttrName");
        ASSERT_GE(list.RowCount(), 3) << Group();
        forms::UserClickRow(list, 1);
        Settle(view);
        HWND hwnd = view.ControlWindow(list);
        ReportList rows{{hwnd}};
        const auto rowPoint = [&](int index) {
            const RECT r = rows.ItemRect(index);
            return OnScreen(hwnd, {r.left + 20, (r.top + r.bottom) / 2});
        };
        // Row 3 dragged onto row 2.
        MouseTo(rowPoint(2));
        Settle(view, 2);
        Button(true);
        Settle(view, 3);
        const std::string dragged = list.RowAt(3).text;
        EXPECT_EQ(name.Text(), dragged) << Group();
        for (int step = 1; step <= 3; ++step) {
            const POINT a = rowPoint(2), b = rowPoint(1);
            MouseTo({a.x, a.y + (b.y - a.y) * step / 3});
            Settle(view, 2);
        }
        Button(false);
        Settle(view, 4);
        ASSERT_GE(list.SelectedRow(), 1) << Group();
        EXPECT_EQ(list.RowAt(list.SelectedRow()).text, dragged) << Group();
        EXPECT_EQ(name.Text(), list.RowAt(list.SelectedRow()).text) << Group();

        // Pressed on a row and held over the strip, then over the dialog itself.
        const HCURSOR noDrop = view.CursorFor(102);
        ASSERT_NE(noDrop, nullptr);
        MouseTo(rowPoint(0));
        Settle(view, 2);
        Button(true);
        Settle(view, 3);
        HWND strip = view.ControlWindow(dialog.tabSymBehavior);
        const RECT lastTab = TabControl{{strip}}.ItemRect(TabControl{{strip}}.Count() - 1);
        RECT stripClient{};
        GetClientRect(strip, &stripClient);
        MouseTo(OnScreen(strip, {std::min<LONG>(lastTab.right + 8, stripClient.right - 3), (lastTab.top + lastTab.bottom) / 2}));
        Settle(view, 4);
        EXPECT_EQ(GetCursor(), noDrop) << Group() << " over the strip";
        // Over the page itself, where none of its controls lies.
        HWND page = view.ControlWindow(*dialog.Frame1[1]);
        RECT pageClient{};
        GetClientRect(page, &pageClient);
        POINT bare{-1, -1};
        for (int y = pageClient.bottom - 2; y > 1 && bare.x < 0; y -= 3)
            for (int x = 2; x < pageClient.right - 1; x += 3)
                if (ChildWindowFromPointEx(page, {x, y}, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT) == page) {
                    bare = {x, y};
                    break;
                }
        ASSERT_GE(bare.x, 0) << Group();
        MouseTo(OnScreen(page, bare));
        Settle(view, 4);
        EXPECT_EQ(GetCursor(), noDrop) << Group() << " over the page";
        RECT client{};
        GetClientRect(view.DialogWindow(), &client);
        MouseTo(OnScreen(view.DialogWindow(), {4, client.bottom - 4}));
        Settle(view, 4);
        EXPECT_EQ(GetCursor(), noDrop) << Group() << " over the dialog";
        Button(false);
        Settle(view, 4);
        EXPECT_EQ(name.Text(), list.RowAt(list.SelectedRow()).text) << Group();
        EXPECT_EQ(dialog.MousePointer(), forms::kPointerDefault) << Group();
    });
}

// The current cell shows on a grey (locked) row: a frame in the text's
// colour, and a click on the header row or the fixed column makes neither current.
TEST(RealInput, TheCurrentCellShowsOnALockedRowAndHeadersNeverBecomeCurrent) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        ShowTab(dialog, view, 3);
        auto& grid = Named<forms::Grid>(dialog, "mfgSymParameters");
        HWND hwnd = view.ControlWindow(grid);
        int locked = 0;
        for (int r = grid.fixedRows; r < grid.Rows() && !locked; ++r)
            if (grid.CellBackColorAt(r, 2) != forms::kDefaultBackColor) locked = r;
        ASSERT_NE(locked, 0) << "the document has a driven dimension";
        forms::UserClickCell(grid, locked, 2);
        Settle(view);
        const RECT cell = GridWindow{hwnd}.CellRect(locked, 2);
        const std::uint32_t back = grid.CellBackColorAt(locked, 2);
        const COLORREF ink = GridWindow::TextColorOn(static_cast<COLORREF>(back));
        const auto edge = Pixels(hwnd, {cell.left, (cell.top + cell.bottom) / 2, cell.left + 3, (cell.top + cell.bottom) / 2 + 1});
        EXPECT_EQ(edge[0], ink) << Group();
        EXPECT_EQ(edge[1], ink) << Group();
        // The header row and the fixed column.
        const int row = grid.Row(), col = grid.Col();
        const RECT header = GridWindow{hwnd}.CellRect(0, 2), fixed = GridWindow{hwnd}.CellRect(1, 0);
        ClickAt(view, OnScreen(hwnd, {(header.left + header.right) / 2, (header.top + header.bottom) / 2}));
        ClickAt(view, OnScreen(hwnd, {(fixed.left + fixed.right) / 2, (fixed.top + fixed.bottom) / 2}));
        EXPECT_GE(grid.Row(), grid.fixedRows) << Group();
        EXPECT_GE(grid.Col(), grid.fixedCols) << Group();
        EXPECT_EQ(grid.Row(), row) << Group();
        EXPECT_EQ(grid.Col(), col) << Group();
    });
}

// F1 opens the help the Help button opens, at the visible page's topic.
TEST(RealInput, F1OpensTheHelpOfTheVisiblePage) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        ShowTab(dialog, view, 3);
        FocusOn(view, dialog.tabSymBehavior);
        Press(view, {VK_F1});
        const std::string log = sessionLog->str();
        EXPECT_NE(log.find("\"event\":\"help\""), std::string::npos) << Group() << log;
        EXPECT_NE(log.find("\"topic\":" + std::to_string(command::DefineSymBehavior::TabHelpContext(3))), std::string::npos)
            << Group() << log;
        EXPECT_TRUE(dialog.Visible());
    });
}

// The first Tab goes into the page; the fields of one column line up;
// tabbing into the combo selects its text.
TEST(RealInput, FirstTabGoesIntoThePageAndFieldsLineUp) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        Press(view, {VK_TAB});
        HWND page = view.ControlWindow(*dialog.Frame1[0]);
        EXPECT_TRUE(IsChild(page, GetFocus())) << Group();
        ASSERT_NE(dialog.ActiveControl(), nullptr);
        EXPECT_EQ(dialog.ActiveControl()->Container(), dialog.Frame1[0].get()) << Group();
        const auto leftOf = [&](const char* name) {
            RECT r{};
            GetWindowRect(view.ControlWindow(*dialog.Find(name)), &r);
            return r.left;
        };
        ShowTab(dialog, view, 5);
        EXPECT_EQ(leftOf("txtCustomActionName"), leftOf("txtCustomAction")) << Group();
        ShowTab(dialog, view, 3);
        EXPECT_EQ(leftOf("txtName"), leftOf("cboSymParameter")) << Group();
        ShowTab(dialog, view, 4);
        EXPECT_EQ(leftOf("txtOnDrop"), leftOf("txtOnModify")) << Group();
        ShowTab(dialog, view, 3);
        auto& combo = Named<forms::ComboBox>(dialog, "cboSymParameter");
        auto& grid = Named<forms::Grid>(dialog, "mfgSymParameters");
        forms::UserClickCell(grid, 1, 4);
        combo.SetText("Width");
        // From the control before the combo in Tab order.
        forms::Control* before = nullptr;
        for (forms::Control* c : dialog.TabOrder()) {
            if (c == &combo) break;
            if (c->CanFocus() && c->Usable()) before = c;
        }
        ASSERT_NE(before, nullptr);
        FocusOn(view, *before);
        Press(view, {VK_TAB});
        ASSERT_TRUE(Focused(view, combo)) << Group();
        DWORD start = 1, end = 0;
        SendMessageW(ComboList{{view.ControlWindow(combo)}}.EditHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u) << Group();
        EXPECT_EQ(end, 5u) << Group();
    });
}

}  // namespace

namespace {

// The platform's file-open dialog, from a real click on Browse: titled as
// the page, with the path the box holds in its file name.
TEST(RealInput, TheFileDialogIsTitledAsThePageAndStartsFromThePath) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        ShowTab(dialog, view, 6);
        forms::UserClick(Named<forms::OptionButton>(dialog, "optUseBitmap"));
        auto& box = Named<forms::TextBox>(dialog, "txtSmallBitmap");
        auto& browse = Named<forms::Button>(dialog, "cmdBitmapBrowse");
        box.SetText("C:\\icons\\small.bmp");
        Settle(view);
        ASSERT_TRUE(browse.Usable());
        platform::win32::Win32Ui real;
        platform::UiApi* headless = platform::Current().ui;
        platform::Current().ui = &real;
        struct Seen {
            std::wstring title, file;
            bool found = false;
        } seen;
        // Another thread reads the dialog once it shows, then cancels it.
        HANDLE watcher = CreateThread(
            nullptr, 0,
            [](void* data) -> DWORD {
                auto& s = *static_cast<Seen*>(data);
                for (int i = 0; i < 200 && !s.found; ++i) {
                    Sleep(50);
                    HWND found = nullptr;
                    EnumWindows(
                        [](HWND hwnd, LPARAM out) -> BOOL {
                            DWORD pid = 0;
                            GetWindowThreadProcessId(hwnd, &pid);
                            if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770") {
                                *reinterpret_cast<HWND*>(out) = hwnd;
                                return FALSE;
                            }
                            return TRUE;
                        },
                        reinterpret_cast<LPARAM>(&found));
                    if (!found) continue;
                    Sleep(300);
                    s.title = platform::win32::view::Window{found}.Text();
                    for (int id : {cmb13, edt1}) {
                        HWND name = GetDlgItem(found, id);
                        if (name && s.file.empty()) s.file = platform::win32::view::Window{name}.Text();
                    }
                    s.found = true;
                    PostMessageW(found, WM_COMMAND, IDCANCEL, 0);
                }
                return 0;
            },
            &seen, 0, nullptr);
        HWND hwnd = view.ControlWindow(browse);
        RECT r{};
        GetClientRect(hwnd, &r);
        ClickAt(view, OnScreen(hwnd, {r.right / 2, r.bottom / 2}));
        WaitForSingleObject(watcher, 15000);
        CloseHandle(watcher);
        Settle(view);
        platform::Current().ui = headless;
        ASSERT_TRUE(seen.found) << Group() << ": no file dialog";
        EXPECT_EQ(Narrow(seen.title), dialog.tabSymBehavior.TabAt(6).caption) << Group();
        // The dialog may show the folder apart and the name alone in the box.
        EXPECT_TRUE(Narrow(seen.file) == "C:\\icons\\small.bmp" || Narrow(seen.file) == "small.bmp")
            << Group() << ": " << Narrow(seen.file);
        // Cancelled: the box keeps its path.
        EXPECT_EQ(box.Text(), "C:\\icons\\small.bmp") << Group();
    });
}


// ------------------------------------------------ rows on the real clipboard

// The system's clipboard, read and written with the Win32 calls themselves.
std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"(the clipboard cannot be opened)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = wide;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

void PutClipboardText(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, block));
    CloseClipboard();
}

bool HoldsExactRows() {
    return IsClipboardFormatAvailable(RegisterClipboardFormatW(L"tslSymbolBehavior412.AttributeRows"));
}

std::wstring RowLine(const forms::ListView& list, int row) {
    return Wide(list.RowAt(row).text + "\t" + list.SubItem(row, 1) + "\t" + list.SubItem(row, 2) + "\r\n");
}

// Ctrl+C and Ctrl+V pressed on the keyboard, on the list and on the grid,
// go through the system's clipboard; what the paste changed shows in the
// real windows.
TEST(RealInput, CtrlCAndCtrlVUseTheSystemClipboard) {
    RunDialog([&](command::DefineSymBehavior& dialog, Win32View& view) {
        Front(view);
        ShowTab(dialog, view, 2);
        auto& list = Named<forms::ListView>(dialog, "lvwCustomProps");
        FocusOn(view, list);
        ASSERT_TRUE(Focused(view, list)) << Group();
        ASSERT_GE(list.RowCount(), 2) << Group();
        PutClipboardText(view.DialogWindow(), L"before");
        Press(view, {VK_CONTROL, 'C'});
        EXPECT_EQ(Narrow(ClipboardText()), Narrow(RowLine(list, list.CurrentRow()))) << Group();
        EXPECT_TRUE(HoldsExactRows()) << Group();
        Press(view, {VK_CONTROL, VK_SHIFT, 'C'});
        std::wstring all;
        for (int r = 1; r <= list.RowCount(); ++r) all += RowLine(list, r);
        EXPECT_EQ(Narrow(ClipboardText()), Narrow(all)) << Group();

        // Spreadsheet text, as another program puts it: no private form.
        const std::string number = list.SubItem(1, 2);
        const int rows = list.RowCount();
        PutClipboardText(view.DialogWindow(), Wide("Depth\t2\t" + number + "\r\n" + list.RowAt(1).text + "\t15\t" + number + "\r\n"));
        EXPECT_FALSE(HoldsExactRows()) << Group();
        EXPECT_FALSE(dialog.cmdApply.Enabled()) << Group();
        Press(view, {VK_CONTROL, 'V'});
        ASSERT_EQ(list.RowCount(), rows + 1) << Group();
        EXPECT_EQ(list.SubItem(1, 1), "15") << Group();
        EXPECT_EQ(list.RowAt(rows + 1).text, "Depth") << Group();
        EXPECT_TRUE(dialog.cmdApply.Enabled()) << Group();
        Settle(view);
        const ReportList shown{view.ControlWindow(list)};
        ASSERT_EQ(shown.Count(), rows + 1) << Group();
        EXPECT_EQ(Narrow(shown.ItemText(0, 1)), "15") << Group();
        EXPECT_EQ(Narrow(shown.ItemText(rows, 0)), "Depth") << Group();

        ShowTab(dialog, view, 5);
        auto& grid = Named<forms::Grid>(dialog, "mfgCustomActions");
        FocusOn(view, grid);
        ASSERT_TRUE(Focused(view, grid)) << Group();
        Press(view, {VK_CONTROL, 'C'});
        EXPECT_EQ(Narrow(ClipboardText()), "Open\tDoor.Open\r\n") << Group();
        PutClipboardText(view.DialogWindow(), L"Lock\tDoor.Lock\n");
        Press(view, {VK_CONTROL, 'V'});
        EXPECT_EQ(grid.TextMatrix(2, 1), "Lock") << Group();
        EXPECT_EQ(grid.TextMatrix(2, 2), "Door.Lock") << Group();
    });
}

// Rows copied in one symbol's dialog and pasted in another's come back
// with the values they had, not the rounded ones their texts show.
TEST(RealInput, RowsCopiedInOneDialogPasteExactlyInAnother) {
    constexpr char kSource[] = R"({"attributes": [{"name": "Ratio", "type": 5, "value": 0.30000000000000004},
                                                   {"name": "Most", "type": 6, "value": "922337203685477.5807"}],
                                   "symbolDefinition": {}})";
    constexpr char kTarget[] = R"({"attributes": [{"name": "ratio", "type": 8, "value": "x"}], "symbolDefinition": {}})";
    RunDialog(
        [&](command::DefineSymBehavior& dialog, Win32View& view) {
            Front(view);
            ShowTab(dialog, view, 2);
            FocusOn(view, Named<forms::ListView>(dialog, "lvwCustomProps"));
            Press(view, {VK_CONTROL, VK_SHIFT, 'C'});
        },
        kSource);
    ASSERT_TRUE(HoldsExactRows()) << Group();
    const std::string saved = RunDialog(
        [&](command::DefineSymBehavior& dialog, Win32View& view) {
            Front(view);
            ShowTab(dialog, view, 2);
            FocusOn(view, Named<forms::ListView>(dialog, "lvwCustomProps"));
            Press(view, {VK_CONTROL, 'V'});
            forms::UserClick(dialog.cmdOK);
            Settle(view);
        },
        kTarget);
    EXPECT_NE(saved.find("0.30000000000000004"), std::string::npos) << Group() << saved;
    EXPECT_NE(saved.find("\"922337203685477.5807\""), std::string::npos) << Group() << saved;
}

}  // namespace
