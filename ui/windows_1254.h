// Password boxes hold only what the Turkish Windows code page can carry.
#pragma once

#include <QValidator>

// Lets a box hold only text that the code page can carry: a character
// outside it is not taken, whether typed or pasted.
class Windows1254Validator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};
