#pragma once

#include "brovex/DialogSetup.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QAbstractFileIconProvider;
class QComboBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QBoxLayout;
class QHBoxLayout;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;

namespace brovex {

class FolderListModel;
class FolderTreeModel;

// The browser: places and a folder tree on the left, the path field with back,
// up and refresh above, the current folder's files (name, size, date; sorted;
// filtered by the filter list) on the right, and the two buttons that hand the
// chosen files over. The listing and the tree follow the disk on their own
// (their models watch the folders they show) and are read and sorted in
// background threads, so a huge folder never blocks the window.
class BrowserWindow : public QWidget
{
    Q_OBJECT
public:
    BrowserWindow(const DialogSetup& setup, QWidget* parent);
    ~BrowserWindow() override;

    QString folder() const { return m_folder; }
    // Opens a folder. A path that is not a folder or cannot be read keeps the
    // current folder and shows why; returns false then.
    bool setFolder(const QString& path);
    void back();
    void up();
    void refresh();

    // Files of the list (no folders), in the list's order.
    QStringList listedFiles() const;
    // Selected files in the list's order.
    QStringList selectedFiles() const;
    // The message line below the list (counts, "Listing...", or why a folder
    // was not opened or read).
    QString statusText() const;
    int filterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index);

    // "Add": the selected files (a folder dialog: the selected or the shown
    // folder; a save dialog: the typed name in the shown folder); "Add all":
    // every listed file.
    void chooseSelection();
    void chooseAll();

    // While false, the buttons and keys that hand files over do nothing (a
    // hand-over is still being worked on by the caller).
    void setChoosingEnabled(bool enabled);

Q_SIGNALS:
    // Files were chosen, in the list's order.
    void chosen(const QStringList& fileNames);
    // The current file of the list changed (empty for a folder or none).
    void currentFileChanged(const QString& fileName);
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildPlaces();
    // Arranges the panes and the bottom row for the width the panel has.
    void fitToWidth();
    void makeFilesModel();
    void applyNameFilters();
    void showFolderInTree();
    void fileActivated(const QModelIndex& index);
    void updateButtons();
    void updateStatus();
    void showProblem(const QString& text);
    bool openFolder(const QString& path, bool remember);
    QString pathOf(const QModelIndex& index) const;
    // The typed name as a path in the shown folder with the default
    // extension; empty when there is none or the user declined to replace.
    QString savePath();
    bool isFolder(const QModelIndex& index) const;

    DialogSetup m_setup;
    QString m_folder;
    QStringList m_history;
    QString m_problem;
    int m_filterIndex = 0;
    bool m_choosingEnabled = true;
    bool m_syncingTree = false;

    std::unique_ptr<QAbstractFileIconProvider> m_icons;
    FolderTreeModel* m_dirs = nullptr;
    FolderListModel* m_files = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_refresh = nullptr;
    QLineEdit* m_path = nullptr;
    QSplitter* m_split = nullptr;
    QBoxLayout* m_bottom = nullptr; // the fields and the buttons
    QHBoxLayout* m_buttons = nullptr;
    QListWidget* m_places = nullptr;
    QTreeView* m_tree = nullptr;
    QTreeView* m_list = nullptr;
    QComboBox* m_filter = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_leftOut = nullptr; // names not listed, and why
    QLineEdit* m_name = nullptr; // save dialogs only
    QPushButton* m_add = nullptr;
    QPushButton* m_addAll = nullptr;
    QTimer* m_treeScroll = nullptr;
};

} // namespace brovex
