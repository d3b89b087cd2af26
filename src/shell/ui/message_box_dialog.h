// The program's own message box: a modal dialog with a caption, a text (a carriage return
// starts a new line), an icon and a row of buttons chosen by the message box flags, with
// German button texts. exec() returns the answer code of the button pressed (IDOK, IDYES,
// IDNO, IDCANCEL, ...), so callers read it exactly as the flags promise.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QPushButton;

namespace korvane {

class MessageBoxDialog : public QDialog {
  Q_OBJECT

 public:
  // text and caption in UTF-8 as the interface of UserQuestions carries them.
  MessageBoxDialog(const QString& text, const QString& caption, uint16_t flags,
                   QWidget* parent = nullptr);

  // The button texts for the button group of `flags`, in the order shown, with their answers.
  struct ButtonChoice {
    QString text;
    int16_t result;
  };
  static std::vector<ButtonChoice> ButtonsFor(uint16_t flags);

  // The text as shown: every carriage return (and a carriage return with line feed) becomes a
  // line break.
  static QString DisplayText(const QString& text);

  // The button that answers `result`, or null; for tests and keyboard handling.
  QPushButton* Button(int16_t result) const;

  // The answer the box gives when the program ends under it (an end asked for by a signal):
  // No where there is a No, so nothing is saved or refused on the user's behalf, else what
  // Escape answers, else the first button's answer.
  int16_t EndingAnswer() const;
  // The text as given, for a note of a box that nobody saw.
  QString Text() const { return text_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  std::vector<std::pair<QPushButton*, int16_t>> buttons_;
  int16_t escape_result_ = 0;  // 0: Escape and the close box do nothing
  QString text_;
};

}  // namespace korvane
