/*
 * Keeps the window's controls in one constant table and hands it out whole or one entry at a time.
 * layout() gives a view over the entries in their written order, and control() searches the same
 * array by id, so both lead to the same objects. Nothing changes the table while the program runs,
 * so references into it stay good and reading it needs no lock.
 */
#include "front/layout.h"

#include <stdexcept>
#include <string>

namespace zelvo {
namespace {

using K = ControlKind;

// Entries are positional, and the last two fields, tab order and page, are both int, so the two
// swapped would still compile. A control named as a parent stands before those that lie in it, and
// tab orders count afresh inside each parent. Places add up through the parents: if a group box's
// client area starts at its corner, Edit3 at 88, 28 in GroupBox1 at 8, 9, with the page at 4, 24
// in the notebook at 10, 128, comes to 110, 189 in the window.
constexpr Control kControls[] = {
    // On the window, in the order of the layout.
    {"Label2", K::label, "", {20, 49, 35, 13}, "Hedef :", "", -1, -1},
    {"Label1", K::label, "", {13, 20, 42, 13}, "Kaynak :", "", -1, -1},
    {"ProgressBar1", K::progress_bar, "", {16, 290, 447, 12}, "", "", -1, -1},
    {"TabbedNotebook1", K::notebook, "", {10, 128, 457, 140}, "", "", 1, -1},
    {"Edit1", K::edit, "", {58, 18, 401, 21}, "", "", 2, -1},
    {"Edit2", K::edit, "", {58, 47, 269, 21}, "", "", 3, -1},
    {"button1", K::button, "", {13, 83, 76, 25}, "Dosya Ac...", "Kaynak dosya belirler", 4, -1},
    {"CheckBox1", K::check_box, "", {336, 49, 129, 17}, "Dosyanin uzerine yaz", "", 5, -1},
    {"Button5", K::button, "", {390, 82, 72, 26}, "Kapat", "Programi kapatir", 6, -1},
    {"Button3", K::button, "", {313, 82, 70, 26}, "About", "Program hakkinda", 7, -1},
    {"BitBtn1",
     K::image_button,
     "",
     {96, 83, 89, 25},
     "Sifrele",
     "Sifreleme islemini baslatir",
     8,
     -1},

    // Page "Sifre".
    {"GroupBox1", K::group_box, "page", {8, 9, 433, 95}, " Sifre Belirleyin", "", 0, 0},
    {"Label3", K::label, "GroupBox1", {48, 30, 27, 13}, "Sifre :", "", -1, 0},
    {"Label4", K::label, "GroupBox1", {14, 58, 61, 13}, "Tekrar Sifre :", "", -1, 0},
    {"Label5", K::label, "GroupBox1", {79, 31, 6, 13}, "1", "", -1, 0},
    {"Label6", K::label, "GroupBox1", {187, 31, 12, 13}, "- 2", "", -1, 0},
    {"Label7", K::label, "GroupBox1", {302, 31, 12, 13}, "- 3", "", -1, 0},
    {"Label10", K::label, "GroupBox1", {79, 58, 6, 13}, "1", "", -1, 0},
    {"Label9", K::label, "GroupBox1", {187, 58, 12, 13}, "- 2", "", -1, 0},
    {"Label8", K::label, "GroupBox1", {302, 58, 12, 13}, "- 3", "", -1, 0},
    {"Edit3", K::password_edit, "GroupBox1", {88, 28, 97, 18}, "", "", 0, 0},
    {"Edit4", K::password_edit, "GroupBox1", {202, 27, 97, 18}, "", "", 1, 0},
    {"Edit5", K::password_edit, "GroupBox1", {317, 27, 97, 18}, "", "", 2, 0},
    {"Edit6", K::password_edit, "GroupBox1", {88, 55, 97, 18}, "", "", 3, 0},
    {"Edit7", K::password_edit, "GroupBox1", {202, 55, 97, 18}, "", "", 4, 0},
    {"Edit8", K::password_edit, "GroupBox1", {317, 55, 97, 18}, "", "", 5, 0},

    // Page "Karakter Çevirme".
    {"GroupBox2", K::group_box, "page", {8, 9, 433, 95}, "Karakter Belirleyin", "", 0, 1},
    {"Label12", K::label, "GroupBox2", {16, 25, 26, 13}, "Eski :", "", -1, 1},
    {"Label13", K::label, "GroupBox2", {16, 57, 27, 13}, "Yeni :", "", -1, 1},
    {"Label14", K::label, "GroupBox2", {383, 26, 6, 13}, "0", "", -1, 1},
    {"Label15", K::label, "GroupBox2", {383, 58, 6, 13}, "0", "", -1, 1},
    {"Label16", K::label, "GroupBox2", {45, 18, 17, 65}, "", "", -1, 1},
    {"PageScroller1", K::page_scroller, "GroupBox2", {52, 24, 327, 20}, "", "", 0, 1},
    {"Edit9", K::edit, "PageScroller1", {0, 0, 1000, 20}, "", "", 0, 1},
    {"PageScroller2", K::page_scroller, "GroupBox2", {52, 56, 326, 20}, "", "", 1, 1},
    {"Edit10", K::edit, "PageScroller2", {0, 0, 1016, 20}, "", "", 0, 1},
    {"Button2", K::button, "GroupBox2", {406, 24, 17, 20}, "", "", 2, 1},
    {"Button4", K::button, "GroupBox2", {406, 55, 17, 20}, "", "", 3, 1},

    // Page "Ayarlar".
    {"CheckBox2",
     K::check_box,
     "page",
     {24, 16, 305, 17},
     "Sifrelerken veya Çevirirken  durum çubugunu goster",
     "",
     0,
     2},
    {"CheckBox3",
     K::check_box,
     "page",
     {24, 38, 265, 17},
     "Sifreledikten veya Çevirdikten sonra rapor ver",
     "",
     1,
     2},
    {"CheckBox4",
     K::check_box,
     "page",
     {24, 59, 297, 17},
     "Sifrelerken kullanici adi ve sifresi sor",
     "",
     2,
     2},
};

}  // namespace

std::span<const Control> layout() {
  return kControls;
}

// Ids are compared byte for byte, case included: "button1" is found, "Button1" throws.
const Control& control(std::string_view id) {
  // Taken by reference, since the entry itself is returned; a copy would be gone once the function
  // ends.
  for (const Control& each : kControls) {
    if (each.id == id) return each;
  }
  // The view is made a string first because a literal and a string_view cannot be joined with +.
  throw std::out_of_range("no control " + std::string(id));
}

}  // namespace zelvo
