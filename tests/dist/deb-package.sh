#!/usr/bin/env bash
# The Debian package: built by cpack from the native build tree, it holds what
# an administrator expects where Debian puts it, lintian finds no error in it,
# and the packaged halvo, extracted, reads the packaged configurations.
# Usage: deb-package.sh BUILD_DIR SOURCE_DIR
build=$1
src=$2
. "$src/tests/e2e/lib.sh"

out="$scratch/out"
check "cpack -G DEB builds the package" \
  bash -c "cd '$build' && cpack -G DEB -B '$out' >'$scratch/cpack.log' 2>&1 || { cat '$scratch/cpack.log'; false; }"
deb=$(ls "$out"/tovrin_*_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no package was made"; finish; exit 1; }

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$scratch/contents"
missing=()
for path in /usr/sbin/halvo /usr/share/man/man8/tovrin.8.gz /usr/share/man/man8/halvo.8.gz \
            /usr/share/man/man5/halvo.conf.5.gz /usr/share/doc/tovrin/copyright \
            /usr/share/doc/tovrin/changelog.gz /usr/share/doc/tovrin/examples/halvo.conf \
            /lib/systemd/system/halvoScheduler.service /etc/tovrin/halvo.conf /etc/pam.d/halvo /var/log/tovrin/ /var/lib/tovrin/ \
            /usr/share/vim/addons/syntax/halvo.vim /usr/share/vim/addons/ftdetect/halvo.vim \
            /usr/share/vim/registry/tovrin.yaml /usr/share/bash-completion/completions/halvo; do
  grep -qxF "$path" "$scratch/contents" || missing+=("$path")
done
check "the package holds the executable, man pages, examples, unit, configuration, PAM file, vim addon and completion" test "${#missing[@]}" -eq 0
(( ${#missing[@]} == 0 )) || echo "  missing: ${missing[*]}"

check "/var/log/tovrin/ is open to the service's group only (0750)" \
  bash -c "dpkg-deb -c '$deb' | awk '\$6 == \"./var/log/tovrin/\" { print \$1 }' | grep -qx drwxr-x---"
check "its dependencies are computed from the binary" bash -c "dpkg-deb -f '$deb' Depends | grep -q 'libc6 (>='"
# The libraries that halvo loads only when a task needs them are invisible
# to dpkg-shlibdeps: the package names them itself.
for library in libsystemd0 libasound2 libpam0g; do
  check "it recommends $library" bash -c "dpkg-deb -f '$deb' Recommends | tr -d ' ' | tr ',' '\\n' | grep -qx '$library'"
done
check "it suggests the ALSA plugins for a sound server" bash -c "dpkg-deb -f '$deb' Suggests | grep -qw libasound2-plugins"
for conffile in /etc/tovrin/halvo.conf /etc/pam.d/halvo; do
  check "$conffile is a conffile" bash -c "dpkg-deb --ctrl-tarfile '$deb' | tar -xOf - ./conffiles | grep -qx $conffile"
done
check "/etc/tovrin/halvo.conf is root's only (mode 0600): it may hold passwords" \
  bash -c "dpkg-deb -c '$deb' | awk '\$6 == \"./etc/tovrin/halvo.conf\" { print \$1, \$2 }' | grep -qx -- '-rw------- root/root'"
for script in postinst prerm postrm; do
  check "$script reloads or stops systemd only where it runs" \
    bash -c "dpkg-deb --ctrl-tarfile '$deb' | tar -xOf - ./$script | grep -q '/run/systemd/system'"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
check "the PAM file checks passwords and accounts as logins do" \
  bash -c "grep -v '^#' '$root/etc/pam.d/halvo' | grep -v '^\$' | diff - <(printf '@include common-auth\n@include common-account\n')"
unit="$root/lib/systemd/system/halvoScheduler.service"
check "the unit runs the packaged paths, its run history under /var/lib/tovrin" \
  grep -qxF 'ExecStart="/usr/sbin/halvo" srv -c"/etc/tovrin/halvo.conf" -l"/var/log/tovrin/halvo.log" -r"/var/lib/tovrin/halvo.runs.jsonl"' "$unit"
check "the unit brings a crashed service back, and only a crashed one" \
  grep -qxF 'Restart=on-failure' "$unit"
check "the unit is not enabled by the package" \
  bash -c "! grep -q '/etc/systemd/system' '$scratch/contents'"
for conf in usr/share/doc/tovrin/examples/halvo.conf usr/share/doc/tovrin/examples/nightly-backup.conf etc/tovrin/halvo.conf; do
  check "the extracted halvo check reads /$conf without a message" \
    bash -c "'$root/usr/sbin/halvo' check '-c$root/$conf' --steps >'$scratch/check.out' 2>&1 || { cat '$scratch/check.out'; false; }"
done
check "man opens the packaged pages" \
  bash -c "MANWIDTH=80 man -E ascii -l '$root/usr/share/man/man5/halvo.conf.5.gz' | grep -q '^EXAMPLES' &&
           MANWIDTH=80 man -E ascii -l '$root/usr/share/man/man8/halvo.8.gz' | grep -q '^SIGNALS'"

check "the vim addon's registry entry names its files" \
  bash -c "grep -qx '  - syntax/halvo.vim' '$root/usr/share/vim/registry/tovrin.yaml' &&
           grep -qx '  - ftdetect/halvo.vim' '$root/usr/share/vim/registry/tovrin.yaml'"

check "lintian reports no error" \
  bash -c "lintian --fail-on error '$deb' >'$scratch/lintian.out' 2>&1 || { cat '$scratch/lintian.out'; false; }"

finish
