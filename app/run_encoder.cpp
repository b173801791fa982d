#include "app/run_encoder.h"

#include <QApplication>

#include "ui/encode_unit1.h"

int run_encoder(int argc, char** argv, const std::function<void(TForm1&)>& started) {
  QApplication application(argc, argv);
  TForm1 window;
  window.show();
  if (started) started(window);
  return QApplication::exec();
}
