#!/usr/bin/env python3
"""Gathers the corpus for the password test: real files of common kinds
from this machine's own folders, picked in sorted order so that every run
on the same machine takes the same ones; a kind that is not found is made
with the tools of the setup list (groff and ps2pdf for PDF, ghostscript
for PNG and JPEG, dpkg-deb for a package, zip by Python).

    build_corpus.py OUT_DIR [PER_KIND [SOURCE_DIR]]

SOURCE_DIR (this checkout) gives its own manual pages and Turkish
catalogue to print and compile when the machine has too few.

Each file is copied into OUT_DIR/KIND/; a line per file goes to
OUT_DIR/corpus.txt (kind, then the path it came from)."""

import glob
import gzip
import os
import shutil
import subprocess
import sys
import zipfile

LARGEST = 8 << 20  # past this a file adds time, not cases
SMALLEST = 2048    # below this the structure is only a few bytes long


def candidates(patterns, test=None):
    found = set()
    for pattern in patterns:
        for path in glob.glob(pattern, recursive=True):
            try:
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                size = os.path.getsize(path)
            except OSError:
                continue
            if SMALLEST <= size <= LARGEST and os.access(path, os.R_OK):
                found.add(path)
    picked = []
    for path in sorted(found):
        if test is None or test(path):
            picked.append(path)
    return picked


def starts_with(*signatures):
    def test(path):
        with open(path, 'rb') as f:
            start = f.read(16)
        return any(start.startswith(s) for s in signatures)
    return test


def spread(paths, count):
    """`count` paths spread evenly over the sorted list."""
    if len(paths) <= count:
        return paths
    step = len(paths) / count
    return [paths[int(i * step)] for i in range(count)]


def is_text(path):
    with open(path, 'rb') as f:
        data = f.read(65536)
    try:
        data.decode('utf-8')
    except UnicodeDecodeError:
        return False
    return all(b >= 0x20 or b in b'\n\t\r\f' for b in data)


def run(*command, **kw):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def make_pdfs(out, count, source_dir):
    """Manual pages printed with groff and ps2pdf."""
    made = []
    pages = spread(candidates(['/usr/share/man/man1/*.1.gz']), count * 3)
    if source_dir:
        pages += [os.path.join(source_dir, 'cli/zelvo-encode.1'),
                  os.path.join(source_dir, 'app/zelvo-encoder.1')]
    for page in pages:
        if len(made) == count:
            break
        target = os.path.join(out, os.path.basename(page).split('.')[0] + '.pdf')
        try:
            if page.endswith('.gz'):
                with gzip.open(page) as f:
                    source = f.read()
            else:
                with open(page, 'rb') as f:
                    source = f.read()
            ps = subprocess.run(['groff', '-man', '-Tps'], input=source, check=True,
                                capture_output=True).stdout
            subprocess.run(['ps2pdf', '-', target], input=ps, check=True, capture_output=True)
            made.append(target)
        except (OSError, subprocess.CalledProcessError):
            continue
    return made


def make_images(out, pdfs, device, suffix, count):
    made = []
    for pdf in pdfs[:count]:
        target = os.path.join(out, os.path.basename(pdf)[:-4] + suffix)
        try:
            run('gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-dFirstPage=1', '-dLastPage=1',
                '-r60', '-sDEVICE=' + device, '-o', target, pdf)
            made.append(target)
        except (OSError, subprocess.CalledProcessError):
            continue
    return made


def make_deb(out):
    root = os.path.join(out, 'corpus-sample')
    os.makedirs(os.path.join(root, 'DEBIAN'))
    os.makedirs(os.path.join(root, 'usr/share/doc/corpus-sample'))
    with open(os.path.join(root, 'DEBIAN/control'), 'w') as f:
        f.write('Package: corpus-sample\nVersion: 1.0\nArchitecture: all\n'
                'Maintainer: Zelvo <encoder@zelvo.example>\nDescription: a sample\n')
    for i, text in enumerate(candidates(['/usr/share/doc/*/copyright'], is_text)[:20]):
        shutil.copy(text, os.path.join(root, 'usr/share/doc/corpus-sample', 'c%d' % i))
    target = os.path.join(out, 'corpus-sample.deb')
    run('dpkg-deb', '--root-owner-group', '--build', root, target)
    shutil.rmtree(root)
    return [target]


def make_zip(out):
    target = os.path.join(out, 'sample.zip')
    with zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as z:
        for text in candidates(['/usr/share/doc/*/copyright'], is_text)[:30]:
            z.write(text, text.lstrip('/'))
    return [target]


def make_gzips(out, texts, count):
    made = []
    for i, text in enumerate(texts[:count]):
        target = os.path.join(out, 'text%d.gz' % i)
        with open(text, 'rb') as f, gzip.GzipFile(target, 'wb', 9, mtime=0) as g:
            g.write(f.read())
        made.append(target)
    return made


def make_mo(out, source_dir):
    target = os.path.join(out, 'zelvo-encode.mo')
    try:
        run('msgfmt', '-o', target, os.path.join(source_dir, 'po/tr.po'))
    except (OSError, subprocess.CalledProcessError):
        return []
    return [target]


def main():
    out = sys.argv[1]
    per_kind = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    source_dir = sys.argv[3] if len(sys.argv) > 3 else None
    os.makedirs(out, exist_ok=True)
    scratch = os.path.join(out, '.made')
    os.makedirs(scratch, exist_ok=True)
    kinds = {
        'pdf': candidates(['/usr/share/doc/**/*.pdf'], starts_with(b'%PDF-')),
        'png': candidates(['/usr/share/icons/**/*.png', '/usr/share/doc/**/*.png',
                           '/usr/share/pixmaps/*.png'], starts_with(b'\x89PNG')),
        'jpeg': candidates(['/usr/share/**/*.jpg', '/usr/share/**/*.jpeg'],
                           starts_with(b'\xff\xd8\xff')),
        'gzip': candidates(['/usr/share/doc/*/changelog*.gz', '/usr/share/man/man1/*.gz'],
                           starts_with(b'\x1f\x8b')),
        'zip': candidates(['/usr/share/java/*.jar', '/usr/share/**/*.zip'],
                          starts_with(b'PK\x03\x04')),
        'deb': candidates(['/var/cache/apt/archives/*.deb'], starts_with(b'!<arch>\ndebian')),
        'font': candidates(['/usr/share/fonts/**/*.ttf', '/usr/share/fonts/**/*.otf'],
                           starts_with(b'\x00\x01\x00\x00', b'OTTO')),
        'mo': candidates(['/usr/share/locale/*/LC_MESSAGES/*.mo'],
                         starts_with(b'\xde\x12\x04\x95', b'\x95\x04\x12\xde')),
        'elf': candidates(['/usr/bin/*'], starts_with(b'\x7fELF')),
        'text': candidates(['/usr/share/doc/*/copyright', '/usr/share/common-licenses/*'],
                           is_text),
        'svg': candidates(['/usr/share/icons/**/*.svg'], starts_with(b'<?xml', b'<svg')),
    }
    if len(kinds['pdf']) < per_kind:
        kinds['pdf'] += make_pdfs(scratch, per_kind - len(kinds['pdf']), source_dir)
    if len(kinds['jpeg']) < per_kind:
        kinds['jpeg'] += make_images(scratch, kinds['pdf'], 'jpeg', '.jpg',
                                     per_kind - len(kinds['jpeg']))
    if len(kinds['png']) < per_kind:
        kinds['png'] += make_images(scratch, kinds['pdf'], 'png16m', '.png',
                                    per_kind - len(kinds['png']))
    if source_dir:
        kinds['text'] += [os.path.join(source_dir, 'README.md')]
    if len(kinds['gzip']) < per_kind:
        kinds['gzip'] += make_gzips(scratch, kinds['text'], per_kind - len(kinds['gzip']))
    if not kinds['mo'] and source_dir:
        kinds['mo'] = make_mo(scratch, source_dir)
    if not kinds['deb']:
        kinds['deb'] = make_deb(scratch)
    if not kinds['zip']:
        kinds['zip'] = make_zip(scratch)
    with open(os.path.join(out, 'corpus.txt'), 'w') as listing:
        for kind, paths in kinds.items():
            if not paths:
                sys.exit('no file of kind %s on this machine, and none could be made' % kind)
            os.makedirs(os.path.join(out, kind), exist_ok=True)
            for i, path in enumerate(spread(paths, per_kind)):
                name = '%d-%s' % (i, os.path.basename(path))
                shutil.copyfile(path, os.path.join(out, kind, name))
                listing.write('%s\t%s\t%s\n' % (kind, name, path))
    shutil.rmtree(scratch)


if __name__ == '__main__':
    main()
