// Answers the window's modal boxes and file dialog in order, and keeps what
// each one looked like when it was shown.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <deque>
#include <functional>
#include <vector>

#include "ui/prompts.h"

// Stands in for the user at modal dialogs: a test queues answers with then(), and exec() records a
// ShownDialog, then runs the front answer and returns its result as the dialog's. Answers must be
// queued before the click that opens the dialog, because exec() does not wait for one. With the
// queue empty, the dialog is rejected and counted in unanswered.
struct ShownDialog {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  QMessageBox::StandardButton escape_button = QMessageBox::NoButton;
  // File dialog only.
  QStringList name_filters;
  QString filter_shown;  // what the dialog's file-type list shows
  QStringList preselected;
  QFileDialog::FileMode file_mode = QFileDialog::ExistingFile;
  QFileDialog::Options options;
};

class QueuedPrompts : public Prompts {
 public:
  using Answer = std::function<int(QDialog&)>;

  static Answer press(QMessageBox::StandardButton button) {
    return [button](QDialog&) { return static_cast<int>(button); };
  }
  static Answer choose(const QString& path) {
    return [path](QDialog& dialog) {
      // The cast is unchecked, so this answer must meet a file dialog, never a message box.
      static_cast<QFileDialog&>(dialog).selectFile(path);
      return static_cast<int>(QDialog::Accepted);
    };
  }
  static Answer cancel() {
    return [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  }

  QueuedPrompts& then(Answer answer) {
    answers.push_back(std::move(answer));
    return *this;
  }

  int exec(QDialog& dialog) override {
    ShownDialog seen;
    seen.title = dialog.windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      seen.text = box->text();
      seen.icon = box->icon();
      seen.buttons = box->standardButtons();
      seen.default_button = box->standardButton(box->defaultButton());
      seen.escape_button = box->standardButton(box->escapeButton());
    } else if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
      seen.name_filters = files->nameFilters();
      if (auto* types = files->findChild<QComboBox*>("fileTypeCombo")) {
        seen.filter_shown = types->itemText(0);
      }
      seen.preselected = files->selectedFiles();
      seen.file_mode = files->fileMode();
      seen.options = files->options();
    }
    // Stored before the answer runs, because an answer may change the dialog: choose() selects a
    // file, yet preselected keeps what was there on opening.
    shown.push_back(seen);
    if (answers.empty()) {
      ++unanswered;
      return QDialog::Rejected;
    }
    // Taken off the queue before the call, so a dialog opened while this answer runs gets the next
    // answer.
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer(dialog);
  }

  std::deque<Answer> answers;
  std::vector<ShownDialog> shown;
  int unanswered = 0;
};
