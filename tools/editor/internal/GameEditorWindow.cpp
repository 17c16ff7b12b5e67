/*
 * Is the editor frame: an AUI manager lays out a notebook of level pages in the centre and the
 * level tree on the left. Activating a level in the tree opens it, or selects its tab if it is
 * already open. m_openPages maps each page name to its page; it is kept in step on open, tab close
 * and rename, and the open-elsewhere check consults it. Unsaved edits are settled page by page
 * (ask, then save or discard) when a tab closes and when the window closes, and a close stops at
 * the first page not settled.
 */
#include "tools/editor/internal/GameEditorWindow.h"

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "tools/editor/EditorCursor.h"
#include "tools/editor/LevelCatalogue.h"
#include "tools/editor/internal/ClassicLevelEditorPage.h"

namespace tesk {

wxGameEditorWindow::wxGameEditorWindow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size)
    : wxTeskFrame(parent, id, title, kGameEditorWindowName, pos, size, wxDEFAULT_FRAME_STYLE, true) {
  // The manager needs its frame before panes are added; Update after both panes applies the
  // layout.
  m_manager.SetManagedWindow(this);
  CreateNotebook();
  CreateLevelTree();
  m_manager.Update();
  Bind(wxEVT_ACTIVATE, &wxGameEditorWindow::OnActivate, this);
  Bind(wxEVT_SHOW, &wxGameEditorWindow::OnShown, this);
  Bind(wxEVT_CLOSE_WINDOW, &wxGameEditorWindow::OnClose, this);
}

wxGameEditorWindow::~wxGameEditorWindow() {
  // The AUI manager is detached while the frame still exists; the map holds only raw pointers to
  // pages the notebook owns, so clearing it frees nothing.
  m_manager.UnInit();
  m_openPages.clear();
}

void wxGameEditorWindow::CreateNotebook() {
  m_notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_NB_DEFAULT_STYLE);
  m_manager.AddPane(m_notebook, wxAuiPaneInfo().CenterPane().Resizable().PaneBorder(true));
  // Every tab close comes here first, where it can be vetoed.
  m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &wxGameEditorWindow::OnPageClose, this);
}

void wxGameEditorWindow::CreateLevelTree() {
  m_tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(220, -1),
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT, wxDefaultValidator, "treeCtrl");
  // The tree is the only way to open a level: its pane has no close button,
  // and closing it otherwise (a floating pane's window) is refused.
  m_manager.AddPane(m_tree,
                    wxAuiPaneInfo().Name("levels").Left().Caption("Levels").BestSize(220, -1).CloseButton(false));
  // Pane-close events of the managed frame arrive on the frame itself.
  Bind(wxEVT_AUI_PANE_CLOSE, &wxGameEditorWindow::OnPaneClose, this);
  FillLevelTree();
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &wxGameEditorWindow::OnTreeItemActivated, this);
}

void wxGameEditorWindow::FillLevelTree() {
  // Refilling clears the old items first; with the root hidden, folders show as top-level items.
  m_tree->DeleteAllItems();
  m_tree->SetWindowStyle(wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
  const wxTreeItemId root = m_tree->AddRoot("Levels");
  // Each folder becomes an item with its levels as leaves, e.g. folder "classic" with children
  // "vale01" and "vale02".
  for (const LevelFolder& folder : ListLevelTree()) {
    const wxTreeItemId item = m_tree->AppendItem(root, wxString::FromUTF8(folder.name));
    for (const std::string& level : folder.levels) m_tree->AppendItem(item, wxString::FromUTF8(level));
  }
}

void wxGameEditorWindow::OnTreeItemActivated(wxTreeEvent& event) {
  // Skipped first so the tree's own handling runs whichever way this returns.
  event.Skip();
  const wxTreeItemId item = event.GetItem();
  // An item with children is a folder, not a level.
  if (!item.IsOk() || m_tree->ItemHasChildren(item)) return;
  const wxTreeItemId parent = m_tree->GetItemParent(item);
  // A folder without levels is not a level: opening it would make a page
  // for a file that does not exist.
  if (!parent.IsOk() || parent == m_tree->GetRootItem()) return;
  OpenLevel(m_tree->GetItemText(item).ToStdString(wxConvUTF8), m_tree->GetItemText(parent).ToStdString(wxConvUTF8));
}

void wxGameEditorWindow::OpenLevel(const std::string& level, const std::string& folder) {
  const TeskPath path = LevelFilePath(folder, level);
  const wxString name = wxString::FromUTF8(LevelPageName(path));
  // A level already open is not opened twice: its tab is selected and its first field focused.
  const auto open = m_openPages.find(name);
  if (open != m_openPages.end()) {
    const int index = m_notebook->GetPageIndex(open->second);
    if (index != wxNOT_FOUND) m_notebook->SetSelection(index);
    open->second->FocusFirstField();
    return;
  }
  auto* page = new ClassicLevelEditorPage(m_notebook, wxID_ANY, name);
  // The page is added before Load so that UpdateTab, run by ShowDocument, finds it in the notebook
  // and sets its tab text.
  m_notebook->AddPage(page, name, true);
  m_openPages[name] = page;
  page->SetRenamedHandler([this, page](const wxString& oldName) { OnPageRenamed(page, oldName); });
  page->SetOpenElsewhereCheck([this, page](const TeskPath& file) {
    const ClassicLevelEditorPage* open = FindOpenPage(LevelPageName(file));
    // A page's own file does not count, so only another page's file answers true.
    return open != nullptr && open != page;
  });
  page->Load(path);
  page->FocusFirstField();
}

void wxGameEditorWindow::FocusLevelTree() {
  // The hidden root counts as nothing selected (the tree selects its root
  // when it is made).
  const wxTreeItemId selected = m_tree->GetSelection();
  if (!selected.IsOk() || selected == m_tree->GetRootItem()) {
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
    // An empty tree leaves the selection as it is; the tree takes the focus either way.
    if (first.IsOk()) m_tree->SelectItem(first);
  }
  m_tree->SetFocus();
}

ClassicLevelEditorPage* wxGameEditorWindow::FindOpenPage(const std::string& name) const {
  // Null when no page has that name.
  const auto open = m_openPages.find(wxString::FromUTF8(name));
  return open == m_openPages.end() ? nullptr : open->second;
}

void wxGameEditorWindow::OnPageClose(wxAuiNotebookEvent& event) {
  const int index = event.GetSelection();
  // Indexes outside the notebook, and tabs that are not level pages, close without a question.
  if (index >= 0 && static_cast<size_t>(index) < m_notebook->GetPageCount()) {
    if (auto* page = dynamic_cast<ClassicLevelEditorPage*>(m_notebook->GetPage(index))) {
      // A veto keeps the tab open with its edits.
      if (!SettlePage(page)) {
        event.Veto();
        return;
      }
      const auto open = m_openPages.find(page->GetName());
      // The entry is erased only if it is this page, since after a rename another tab may own the
      // name.
      if (open != m_openPages.end() && open->second == page) m_openPages.erase(open);
    }
  }
  // Skip lets the notebook close the tab.
  event.Skip();
}

void wxGameEditorWindow::OnPaneClose(wxAuiManagerEvent& event) {
  // Only the tree pane is refused; any other pane closes.
  if (event.GetPane() != nullptr && event.GetPane()->window == m_tree) {
    event.Veto();
    return;
  }
  event.Skip();
}

bool wxGameEditorWindow::SettlePage(ClassicLevelEditorPage* page) {
  // Unmodified pages settle without a question.
  if (!page->IsModified()) return true;
  const int index = m_notebook->GetPageIndex(page);
  // The tab is selected first so the question appears over the level it names.
  if (index != wxNOT_FOUND) m_notebook->SetSelection(index);
  const std::string name = page->GetName().ToStdString(wxConvUTF8);
  // m_askUnsaved gets this window and the page name; Cancel, or any answer not handled, falls
  // through to false.
  switch (m_askUnsaved(this, name)) {
    case UnsavedEditsAnswer::kSave:
      // A save that did not happen (declined, failed, no place) keeps the
      // page and its edits.
      return page->Save() == SaveOutcome::kWritten;
    case UnsavedEditsAnswer::kDiscard:
      // The edits are not written; the caller then closes the page or window.
      LogSystem::Get().Log("The unsaved edits of %s were discarded.\n", name.c_str());
      return true;
    case UnsavedEditsAnswer::kCancel:
      break;
  }
  return false;
}

bool wxGameEditorWindow::SettleUnsavedEdits() {
  bool raised = false;
  // Pages are settled in tab order; the first unsettled page stops the loop, and pages saved
  // before it stay saved.
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
    auto* page = dynamic_cast<ClassicLevelEditorPage*>(m_notebook->GetPage(i));
    if (page == nullptr || !page->IsModified()) continue;
    // The window is raised once, before the first question, and only when some page is modified.
    if (!raised) {
      // The question is about this window's pages: the developer sees them.
      if (IsIconized()) Iconize(false);
      Show(true);
      Raise();
      raised = true;
    }
    if (!SettlePage(page)) return false;
  }
  return true;
}

void wxGameEditorWindow::KeepUnsavedEditsBeside() {
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
    // Every editor page's document gets KeepEditsBeside, modified or not; other pages are passed
    // over.
    if (auto* page = dynamic_cast<ClassicLevelEditorPage*>(m_notebook->GetPage(i))) page->Document().KeepEditsBeside();
  }
}

void wxGameEditorWindow::OnPageRenamed(ClassicLevelEditorPage* page, const wxString& oldName) {
  const auto open = m_openPages.find(oldName);
  // Example: a page renamed from "a.lvl" to "b.lvl" drops its "a.lvl" entry and is entered under
  // "b.lvl" unless another tab holds that name.
  if (open != m_openPages.end() && open->second == page) m_openPages.erase(open);
  // A tab already open on that file keeps the name: opening the level
  // selects that tab.
  m_openPages.try_emplace(page->GetName(), page);
}

void wxGameEditorWindow::OnActivate(wxActivateEvent& event) {
  // Tells the cursor code whether the window became active, then lets the frame's own handling
  // run.
  ApplyEditorFocusToCursor(event.GetActive());
  event.Skip();
}

void wxGameEditorWindow::OnShown(wxShowEvent& event) {
  // Shown where its layout put it, or again after "ShowGameEditor": in
  // front, the tree taking the keys.
  if (event.IsShown()) {
    Raise();
    FocusLevelTree();
  }
  event.Skip();
}

void wxGameEditorWindow::OnClose(wxCloseEvent& event) {
  // A close that cannot be vetoed goes on even when edits were not settled.
  if (!SettleUnsavedEdits() && event.CanVeto()) {
    event.Veto();
    return;
  }
  // The layout is saved before the window goes; Destroy on a top-level window is deferred to idle
  // time, so the event after it fires while the frame still exists.
  SaveLayoutFile();
  Destroy();
  EventSystem::Get().FireEvent("GameEditorWindowClosed", nullptr);
}

}  // namespace tesk
