// Alt+letter types nothing into an edit box, as in a Windows edit box: no
// caption here has an access key, so the letter would only end up in a
// file name or, unseen, in a password. AltGr still types its characters.
#pragma once

#include <QObject>

class AltLettersIgnored : public QObject {
 public:
  // Watches every edit box of `window`; owned by it.
  explicit AltLettersIgnored(QObject& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
