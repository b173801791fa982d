# Two entry points: `make run` and `make test`. Both first install whatever
# Debian packages are missing, then configure and build with warnings as errors.
BUILD ?= build
JOBS ?= $(shell nproc)

DEB_PACKAGES := cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
	qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev fonts-dejavu-core \
	fonts-liberation2 xvfb xauth appstream desktop-file-utils libxml2-utils dpkg-dev file \
	at-spi2-core python3-pyatspi dbus jwm xdotool gettext locales lintian po4a libmagic-dev bash-completion rpm rpmlint \
	shared-mime-info python3-gi gir1.2-gtk-3.0 gir1.2-gtk-4.0 adwaita-icon-theme \
	zlib1g-dev groff ghostscript python3

.PHONY: setup configure build test sanitize run bench install uninstall package clean \
	windows-setup windows test-windows

# Installs the Debian packages of the list that are missing: as root, or
# through sudo; without either it names them and fails.
define install_missing
	@missing=$$(for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  sudo=; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  if [ -n "$$sudo" ] && ! command -v sudo >/dev/null 2>&1; then \
	    echo "These Debian packages are missing:" $$missing >&2; \
	    echo "Install them as root, then run make again:" >&2; \
	    echo "  apt-get update && apt-get install -y --no-install-recommends" $$missing >&2; \
	    exit 1; \
	  fi; \
	  echo "Installing missing packages:" $$missing; \
	  $$sudo apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y --no-install-recommends $$missing; \
	fi
endef

setup:
	$(call install_missing,$(DEB_PACKAGES))
	@# The command line's Turkish messages and answers are tested under tr_TR.UTF-8.
	@if ! locale -a 2>/dev/null | grep -qix 'tr_TR\.utf-\?8'; then \
	  sudo=; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  echo "Generating the tr_TR.UTF-8 locale"; \
	  $$sudo localedef -i tr_TR -f UTF-8 tr_TR.UTF-8 || echo "(no tr_TR.UTF-8: the Turkish checks are skipped)"; \
	fi

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DZELVO_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The engine, command-line and window tests, built once with the address and
# undefined-behaviour sanitizers and once with the thread sanitizer. The
# package and screen-reader checks test the packaging, not the code, and
# stay with `make test`.
SANITIZED_TESTS := ctest --output-on-failure -j $(JOBS) -E 'package_test|accessible_names'
sanitize: setup
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_WERROR=ON -DZELVO_SANITIZE=address
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/leaks.supp \
	  $(SANITIZED_TESTS)
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_WERROR=ON -DZELVO_SANITIZE=thread
	cmake --build $(BUILD)-tsan -j $(JOBS)
	cd $(BUILD)-tsan && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/sanitizer/threads.supp \
	  $(SANITIZED_TESTS)

run: build
	$(BUILD)/app/zelvo-encoder

bench: build
	$(BUILD)/bench/zelvo-kernel-bench

install: build
	cmake --install $(BUILD)

# Takes back what `make install` put in place, as the record it kept says
# (packaging/uninstall.cmake), and updates the caches as it did.
uninstall:
	cmake -DBUILD=$(BUILD) -P packaging/uninstall.cmake

# The Debian packages of everything `make install` puts in place, and the
# same as RPMs.
package: build
	cd $(BUILD) && cpack -G "DEB;RPM"

# Windows: zelvo-encode.exe and the window zelvo-encoder.exe cross-built
# with MinGW-w64 (posix threads, linked statically), packed with their
# READMEs and licence into a zip, and the NSIS installer (with the test's
# own, whose window is a stand-in); the tests run under wine, headless, in
# a wine prefix of the build's own.
WINDOWS_BUILD ?= build-windows
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64-posix wine wine64 zip gettext googletest \
	po4a groff-base groff python3 libz-mingw-w64-dev ghostscript nsis librsvg2-bin icoutils

windows-setup:
	$(call install_missing,$(WINDOWS_PACKAGES))

windows: windows-setup
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DZELVO_LINUX_ENCODE=$(CURDIR)/$(BUILD)/cli/zelvo-encode \
	  -DCMAKE_BUILD_TYPE=Release -DZELVO_WERROR=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake --build $(WINDOWS_BUILD) --target windows_zip windows_installer windows_test_installer

# One wine server for the whole run, kept a minute after its last program
# and warmed once, so that no test (nor CTest's listing of a suite's tests)
# waits for wine to start its services. The build's own prefix: whatever
# server the build left there goes first. A program with a window (rundll32)
# starts the desktop too: started later by a test, it would hold that
# test's output open, and CTest would wait for it.
WINE_TEST_PREFIX = WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine-prefix WINEDEBUG=-all
test-windows: windows
	cmake/wine-prefix $(CURDIR)/$(WINDOWS_BUILD)/wine-prefix
	$(WINE_TEST_PREFIX) wineserver -k 2>/dev/null; $(WINE_TEST_PREFIX) wineserver -w
	$(WINE_TEST_PREFIX) wineserver -p60
	$(WINE_TEST_PREFIX) wine rundll32.exe user32.dll,MessageBeep
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(WINDOWS_BUILD)
