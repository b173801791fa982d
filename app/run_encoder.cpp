#include "app/run_encoder.h"

#include <QApplication>

#include "engine/file_size_signal.h"
#include "ui/encode_unit1.h"

int run_encoder(int argc, char** argv, const std::function<void(TForm1&)>& started) {
  zelvo::ignore_file_size_signal();
  QApplication application(argc, argv);
  TForm1 window;
  window.show();
  if (started) started(window);
  return QApplication::exec();
}
