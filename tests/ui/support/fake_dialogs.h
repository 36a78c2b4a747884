// Recording fakes for the windows' user dialogs and dialog launcher.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/common/dialog_requests.h"
#include "ui/common/user_dialogs.h"

namespace testing_support {

struct ShownMessage {
    QString text;
    QString title;
};

class FakeDialogs final : public ui::UserDialogs {
public:
    void ShowMessage(QWidget*, const QString& text, const QString& title) override { messages.push_back({text, title}); }
    bool AskYesNo(QWidget*, const QString& text, const QString& title) override {
        questions.push_back({text, title});
        if (yesNoAnswers.empty()) return false;
        const bool next = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return next;
    }
    QString AskOpenFile(QWidget*, const QString& initialFolder, const QString& filter) override {
        askedFolders << initialFolder;
        askedFilters << filter;
        if (answers.empty()) return {};
        QString next = answers.front();
        answers.pop_front();
        return next;
    }
    void SetClipboardText(const QString& text) override { clipboard.push_back(text); }
    QString AskSaveFile(QWidget*, const QString&, const QString& filter, ui::ReplaceQuestion question) override {
        askedFilters << filter;
        replaceQuestions.push_back(question);
        return saveAnswer;
    }
    QString ClipboardText() override { return clipboard.empty() ? QString() : clipboard.back(); }

    std::deque<QString> answers;  // what the file dialog returns, in turn; empty means cancel
    QString saveAnswer;           // what the save dialog returns; empty means cancel
    std::deque<bool> yesNoAnswers;  // the answers to AskYesNo, in turn; empty means No
    std::vector<ShownMessage> messages;
    std::vector<ShownMessage> questions;
    std::vector<QString> clipboard;
    QStringList askedFolders;
    QStringList askedFilters;
    std::vector<ui::ReplaceQuestion> replaceQuestions;  // what each save dialog was told
};

// Answers the dialogs with scripted results and records what they were given.
class FakeLauncher final : public ui::DialogLauncher {
public:
    FakeLauncher() = default;
    explicit FakeLauncher(ui::UserDialogs&) {}  // as the real launcher is made; needs none


    std::optional<core::DatabaseEntry> OpenDetails(QWidget*, const ui::SelectedItem& item) override {
        details.push_back(item);
        return detailsAnswer;
    }
    bool OpenImport(QWidget*, const ui::ImportRequest& request) override {
        imports.push_back(request);
        return importAnswer ? importAnswer(request) : false;
    }

    // The history view as the window would show it: whileHistoryShown runs while its preview is
    // on the grid (the first row's, as the view selects it).
    // historyShown, when set, stands for the view: it gets the request and gives the answer.
    std::optional<std::size_t> ChooseBackup(QWidget*, const ui::HistoryRequest& request) override {
        backupLists.push_back(request.rows);
        if (historyShown) return historyShown(request);
        ShowHistory(request);
        return backupAnswer;
    }
    void ShowComparison(QWidget*, const ui::HistoryRequest& request) override {
        comparisons.push_back(request.rows);
        if (historyShown) historyShown(request);
        else ShowHistory(request);
    }
    void ShowHistory(const ui::HistoryRequest& request) {
        if (!request.preview || request.rows.empty()) return;
        differences.push_back(request.preview(0));
        if (whileHistoryShown) whileHistoryShown();
    }
    // The grid as the tidy-up's preview leaves it while the confirmation is open.
    bool ConfirmTidy(QWidget*, const ui::TidyRequest& request) override {
        tidies.push_back(request);
        if (whileTidyShown) whileTidyShown();
        return tidyAnswer;
    }

    std::optional<core::DatabaseEntry> detailsAnswer;
    std::optional<std::size_t> backupAnswer;
    bool ConfirmMerge(QWidget*, const ui::MergeRequest& request) override {
        merges.push_back(request);
        return mergeAnswer;
    }

    bool tidyAnswer = false;
    bool mergeAnswer = false;
    std::vector<ui::MergeRequest> merges;
    std::function<void()> whileTidyShown;
    std::vector<ui::TidyRequest> tidies;
    std::vector<std::vector<ui::BackupRow>> backupLists;
    std::vector<std::vector<ui::BackupRow>> comparisons;
    std::vector<ui::StateDifference> differences;  // the first row's, each time a view opened
    std::function<void()> whileHistoryShown;
    std::function<std::optional<std::size_t>(const ui::HistoryRequest&)> historyShown;
    std::function<bool(const ui::ImportRequest&)> importAnswer;
    std::vector<ui::SelectedItem> details;
    std::vector<ui::ImportRequest> imports;
};

}  // namespace testing_support
