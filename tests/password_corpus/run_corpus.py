#!/usr/bin/env python3
"""The password test on a corpus: each file encoded with a 13-letter
password, then tested with -t under the right password and under every
one-letter slip at every position (the key to its right on the keyboard,
and the letter in upper case). Prints the table by kind and by key
position, writes every verdict to VERDICTS when asked, and fails unless
at least 95% of the slips are said wrong and no right password is.

    run_corpus.py ZELVO_ENCODE CORPUS_DIR [--verdicts FILE] [--runner CMD...]

--runner runs the program through another (wine), its files then given
by their paths relative to CORPUS_DIR/.encoded, the program's folder."""

import argparse
import os
import shlex
import subprocess
import sys

PASSWORD = 'kirmizielmali'
ROWS = ['qwertyuiop', 'asdfghjkl', 'zxcvbnm']
GOAL = 0.95


def neighbour(letter):
    for row in ROWS:
        i = row.find(letter)
        if i >= 0:
            return row[i + 1] if i + 1 < len(row) else row[i - 1]
    raise ValueError(letter)


def slips():
    """(position, how, password) for every slip."""
    for p, letter in enumerate(PASSWORD):
        yield p, 'neighbour', PASSWORD[:p] + neighbour(letter) + PASSWORD[p + 1:]
        yield p, 'upper case', PASSWORD[:p] + letter.upper() + PASSWORD[p + 1:]


def xor(data, key):
    key = key.encode('cp1254')
    whole = (key * (len(data) // len(key) + 1))[:len(data)]
    return (int.from_bytes(data, 'big') ^ int.from_bytes(whole, 'big')).to_bytes(len(data), 'big')


def verdicts(program, runner, folder, names, password):
    """Each name's answer (right, wrong or cannot tell) and what was said
    beyond the kind (the position a wrong one names)."""
    pw = os.path.join(folder, '.password')
    with open(pw, 'w', encoding='cp1254') as f:
        f.write(password + '\n')
    result = subprocess.run(runner + [program, '-t', '--password-file=.password', '--'] + names,
                            cwd=folder, capture_output=True, env=dict(os.environ, LANG='C', LC_ALL='C'))
    os.remove(pw)
    out = result.stdout.decode('utf-8', 'replace').replace('\r', '')
    err = result.stderr.decode('utf-8', 'replace').replace('\r', '')
    answers = {}
    for line in out.splitlines():
        for name in names:
            if line.startswith(name + ': '):
                answers[name] = ('right', '')
    for line in err.splitlines():
        for name in names:
            if line.startswith('zelvo-encode: ' + name + ': '):
                said = line[len('zelvo-encode: ' + name + ': '):]
                # (The second wording is the one of earlier versions.)
                if said.startswith('the password is wrong') or said.startswith('unknown kind'):
                    answers[name] = ('wrong', said)
                elif said.startswith('cannot tell'):
                    answers[name] = ('cannot tell', said)
    missing = [n for n in names if n not in answers]
    if missing:
        sys.exit('no answer for %s:\n%s\n%s' % (missing, out, err))
    return answers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('program')
    parser.add_argument('corpus')
    parser.add_argument('--verdicts')
    parser.add_argument('--runner', default='')
    args = parser.parse_args()
    runner = shlex.split(args.runner)
    program = os.path.abspath(args.program) if os.path.exists(args.program) else args.program

    folder = os.path.join(args.corpus, '.encoded')
    os.makedirs(folder, exist_ok=True)
    files = []  # (kind, name)
    for line in open(os.path.join(args.corpus, 'corpus.txt'), encoding='utf-8'):
        kind, name, _ = line.rstrip('\n').split('\t')
        with open(os.path.join(args.corpus, kind, name), 'rb') as f:
            data = f.read()
        encoded = '%s-%s.zvx' % (kind, name)
        with open(os.path.join(folder, encoded), 'wb') as f:
            f.write(xor(data, PASSWORD))
        files.append((kind, encoded))
    names = [name for _, name in files]

    lines = []
    right = verdicts(program, runner, folder, names, PASSWORD)
    for name in names:
        lines.append('right password\t%s\t%s\t%s' % (name, *right[name]))
    right = {name: answer for name, (answer, _) in right.items()}
    said_wrong_right = [n for n in names if right[n] == 'wrong']

    kinds = sorted({kind for kind, _ in files})
    by_kind = {k: [0, 0, 0] for k in kinds}  # slips said wrong, cannot tell, taken as right
    by_position = {p: [0, 0, 0] for p in range(len(PASSWORD))}
    for position, how, password in slips():
        answers = verdicts(program, runner, folder, names, password)
        for kind, name in files:
            answer, said = answers[name]
            lines.append('%d %s\t%s\t%s\t%s' % (position + 1, how, name, answer, said))
            column = {'wrong': 0, 'cannot tell': 1, 'right': 2}[answer]
            by_kind[kind][column] += 1
            by_position[position][column] += 1

    def row(label, counts):
        total = sum(counts)
        return '| %s | %d | %d | %d | %d | %.1f%% |' % (label, total, counts[0], counts[1],
                                                      counts[2], 100.0 * counts[0] / total)
    print('Right password: %d of %d files said right, %d cannot tell, %d said wrong'
          % (sum(right[n] == 'right' for n in names), len(names),
             sum(right[n] == 'cannot tell' for n in names), len(said_wrong_right)))
    for name in names:
        if right[name] != 'right':
            print('  right password, %s: %s' % (name, right[name]))
    print()
    print('| kind | slips | said wrong | cannot tell | taken as right | wrong % |')
    print('|---|---|---|---|---|---|')
    total = [0, 0, 0]
    for kind in kinds:
        print(row(kind, by_kind[kind]))
        total = [a + b for a, b in zip(total, by_kind[kind])]
    print(row('all', total))
    print()
    print('| key position | slips | said wrong | cannot tell | taken as right | wrong % |')
    print('|---|---|---|---|---|---|')
    for p in range(len(PASSWORD)):
        print(row(str(p + 1), by_position[p]))
    if args.verdicts:
        with open(args.verdicts, 'w', encoding='utf-8') as f:
            f.write('\n'.join(lines) + '\n')
    share = total[0] / sum(total)
    if said_wrong_right or share < GOAL:
        print('\nFAILED: %.1f%% of slips said wrong (goal %d%%), %d right passwords said wrong'
              % (100 * share, 100 * GOAL, len(said_wrong_right)))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
