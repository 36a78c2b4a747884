// Form1's widgets at their places: positions and sizes in twips, as the window was designed.
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>

#include "ui/common/fonts.h"
#include "ui/common/messages.h"
#include "ui/common/twips.h"
#include "ui/common/wrapping_button.h"
#include "ui/main_window/find_bar.h"
#include "ui/main_window/list_header.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/row_list_view.h"
#include "ui/main_window/stash_grid_view.h"

namespace ui {
namespace {

template <typename Columns>
RowListView* MakeList(QWidget* parent, QAbstractItemModel* model, const QFont& font) {
    auto* view = new RowListView(parent);
    auto* header = new ListHeader(view);
    // The captions stay in the page's font, as the table's own header kept them, whatever the
    // font of the rows below.
    header->setFont(parent->font());
    view->setHorizontalHeader(header);
    view->setModel(model);
    view->setFont(font);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setSortingEnabled(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    // Fixed row heights keep a list of 32,767 rows as quick as an empty one.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < Columns::kColumnCount; ++column) {
        view->horizontalHeader()->resizeSection(column, TwipsToPixels(Columns::kWidthsTwips[column]));
    }
    return view;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, QRect place) {
    auto* button = new WrappingButton(caption, parent);
    button->setGeometry(place);
    return button;
}

}  // namespace

void Form1::BuildWidgets() {
    setWindowTitle(messages::kAppTitle);
    // The window's default font, for the controls without one of their own: the buttons and the
    // file name. One family for the whole window also spares the start-up a second font.
    setFont(SongTi(9));
    // A fixed frame: no resizing, no maximising.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TwipsToPixels(11820), TwipsToPixels(5715));

    TXT_fn = new QLineEdit(this);
    TXT_fn->setGeometry(TwipsRect(7440, 120, 4215, 495));
    TXT_fn->setReadOnly(true);

    Cmd_open = MakeButton(this, QStringLiteral("打开共享仓库"), TwipsRect(5880, 120, 1335, 735));

    Pic_stash = new StashGridView(this);
    Pic_stash->setGeometry(TwipsRect(0, 0, 5535, 5535));

    // The tab control: a tab bar over a framed page area. The lists are placed relative to
    // the control's own top-left corner, tab bar included.
    SSTab1 = new QWidget(this);
    SSTab1->setGeometry(TwipsRect(7440, 720, 4215, 4935));
    SSTab1->setFont(SongTi(9));
    SSTab1_tabs = new QTabBar(SSTab1);
    SSTab1_tabs->setExpanding(true);
    SSTab1_tabs->setDrawBase(false);
    SSTab1_tabs->addTab(QStringLiteral("共享仓库"));
    SSTab1_tabs->addTab(QStringLiteral("物品数据库"));
    const int tabHeight = SSTab1_tabs->sizeHint().height();
    SSTab1_tabs->setGeometry(0, 0, SSTab1->width(), tabHeight);
    auto* pageFrame = new QFrame(SSTab1);
    pageFrame->setFrameShape(QFrame::StyledPanel);
    pageFrame->setGeometry(0, tabHeight - 1, SSTab1->width(), SSTab1->height() - tabHeight + 1);

    // The lists show their models through the find bar's filter; without a search it passes all.
    stashFilter_.setSourceModel(&stashModel_);
    databaseFilter_.setSourceModel(&databaseModel_);
    LV_stash = MakeList<StashColumns>(SSTab1, &stashFilter_, SongTi(9.75));
    LV_stash->setGeometry(TwipsRect(120, 600, 3975, 4215));
    LV_stash->setAccessibleName(QStringLiteral("共享仓库"));  // a screen reader names a list by its page
    // Ctrl+click, Shift+click and Ctrl+A select several records; the commands take the current row.
    LV_stash->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPalette blackOnWhite = LV_stash->palette();
    blackOnWhite.setColor(QPalette::Base, Qt::white);
    blackOnWhite.setColor(QPalette::Text, Qt::black);
    LV_stash->setPalette(blackOnWhite);

    Cmd_copy = MakeButton(this, QStringLiteral("将选择项数据复制到剪贴板"), TwipsRect(5880, 1080, 1335, 735));

    LV_database = MakeList<DatabaseColumns>(SSTab1, &databaseFilter_, SongTi(9));
    // A row dragged onto the grid puts a copy of its entry in there.
    LV_database->setDragEnabled(true);
    LV_database->setDragDropMode(QAbstractItemView::DragOnly);
    LV_database->setGeometry(TwipsRect(120, 480, 3975, 4335));
    LV_database->setAccessibleName(QStringLiteral("物品数据库"));
    LV_database->hide();
    stashListPlace_ = LV_stash->geometry();
    databaseListPlace_ = LV_database->geometry();

    // Shown on request over the list of the page shown, which gives up the bar's height.
    Bar_find = new FindBar(SSTab1);
    Bar_find->hide();

    Cmd_del = MakeButton(this, QStringLiteral("删除列表项"), TwipsRect(5880, 2040, 1335, 735));
    Cmd_insert = MakeButton(this, QStringLiteral("导入到共享仓库"), TwipsRect(5880, 3840, 1335, 615));
    Cmd_clear = MakeButton(this, QStringLiteral("清空共享仓库"), TwipsRect(5880, 3000, 1335, 615));
    Cmd_exit = MakeButton(this, QStringLiteral("退出"), TwipsRect(5880, 4920, 1335, 615));

    Pic_stash->setFocusPolicy(Qt::StrongFocus);  // a click gives it the keys at once
    SSTab1_tabs->setFocusPolicy(Qt::TabFocus);
    const QList<QWidget*> tabOrder = {TXT_fn,  Cmd_open, Pic_stash,  SSTab1_tabs, LV_stash, Cmd_copy,
                                      LV_database, Cmd_del, Cmd_insert, Cmd_clear, Cmd_exit};
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

}  // namespace ui
