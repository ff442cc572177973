// The real dialog under Wine: a whole session in this process, on the real
// windows of the Win32 view, the stand-in host's own objects behind it. One
// process per screen and language (the make file runs this at 96 and 144
// pixels per inch, in English and Japanese): every check runs inside the
// dialog's modal show.
//
// Wine gives accessible names (captions, and the label before an edit box
// or combo) but no roles or states, so names are what is checked there.
#include "command/DefSymbolBehavior.h"
#include "command/DefineSymBehavior.h"
#include "host/FileRegistry.h"
#include "host/StandIn.h"
#include "platform/portable/HeadlessScreen.h"
#include "platform/win32/Com.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/view/ControlWindows.h"
#include "platform/win32/view/GridWindow.h"
#include "platform/win32/view/Win32View.h"
#include "platform/win32/view/WindowClasses.h"
#include "session/HeadlessUi.h"
#include "session/SessionLog.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// One session whose modal show runs `checks` on the real windows.
void RunDialog(const std::function<void(command::DefineSymBehavior&, Win32View&)>& checks) {
    std::ostringstream logText;
    session::SessionLog log(&logText);
    host::CallCounter counter;
    host::FileRegistry registry;
    platform::win32::Win32Modules modules;
    platform::win32::Win32Locale locale;
    platform::portable::HeadlessScreen screen;
    screen.AddWindow(0x10010, {0, 0, 1024, 768});
    session::HeadlessUi ui(log);
    host::StandInOptions options;
    host::StandIn standIn(host::ParseDocument(kDocument, "door.sym"), counter, log, options);
    standIn.SetLocale(locale.UserDefaultLcid());

    // The cursors live in the add-in library.
    resources = LoadLibraryExW((ExeFolder() + L"\\tslSymbolBehavior412.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    Win32View view(resources);
    view.SetDriver([&](forms::Form& form) { checks(static_cast<command::DefineSymBehavior&>(form), view); });
    platform::Current() = {&registry, &modules, &locale, &screen, &ui};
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
                if (auto* box = dynamic_cast<forms::CheckBox*>(c)) {
                    EXPECT_EQ(Narrow(name), box->Caption());
                }
                if (auto* button = dynamic_cast<forms::Button*>(c)) {
                    EXPECT_EQ(Narrow(name), button->Caption());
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
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
