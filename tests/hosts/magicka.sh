# Magicka for tests/hosts/run: build, set-up, the door's entry, the call.
HOST_PORT=${HOST_PORT:-29023}

host_build() {
  local src=$SCRATCH/src
  rm -rf "$src" && mkdir -p "$src"
  "$HOSTS_DIR/export_tree.py" "$SOURCE_TREE" "$src" | tail -1
  # Callers on loopback only.
  sed -i -e 's/s_addr = INADDR_ANY/s_addr = htonl(INADDR_LOOPBACK)/' \
         -e 's/sin6_addr = in6addr_any/sin6_addr = in6addr_loopback/' "$src/src/main.c"
  make -C "$src/src" -f Makefile.linux -j"$JOBS" magicka >"$SCRATCH/build.log" 2>&1
}

BBS=$SCRATCH/src
SYSOP_REAL="Ann Sysop" SYSOP_LOGIN=annsys SYSOP_PASS=annpass1

host_setup() {
  [ -f "$BBS/config/bbs.ini" ] || printf '%s\n%s\nTestville\nTallyTest BBS\n' \
    "$SYSOP_REAL" "$SYSOP_LOGIN" | (cd "$BBS" && bash setup.sh) >"$SCRATCH/setup.log" 2>&1
  sed -i -e "s/^Telnet Port = .*/Telnet Port = $HOST_PORT/" \
         -e 's/^Enable IPv6 = .*/Enable IPv6 = false/' \
         -e 's/^IP Guard Enable = .*/IP Guard Enable = false/' \
         -e 's/^Enable SSH = .*/Enable SSH = false/' \
         -e 's/^Enable WWW = .*/Enable WWW = false/' "$BBS/config/bbs.ini"
  # The sysop's account, as Magicka's own sign-up stores it (sha256 of
  # password and salt).
  /usr/bin/python3 - "$BBS/users.sq3" "$SYSOP_REAL" "$SYSOP_LOGIN" "$SYSOP_PASS" <<'PY'
import hashlib, sqlite3, sys
path, real, login, password = sys.argv[1:]
first, last = real.split(' ', 1)
db = sqlite3.connect(path)
db.execute('CREATE TABLE IF NOT EXISTS users (Id INTEGER PRIMARY KEY, loginname TEXT COLLATE NOCASE,'
           'password TEXT, salt TEXT, firstname TEXT, lastname TEXT, email TEXT, location TEXT,'
           'sec_level INTEGER, last_on INTEGER, time_left INTEGER, cur_mail_conf INTEGER,'
           'cur_mail_area INTEGER, cur_file_sub INTEGER, cur_file_dir INTEGER, times_on INTEGER,'
           'bwavepktno INTEGER, archiver INTEGER, protocol INTEGER, nodemsgs INTEGER,'
           'codepage INTEGER, exteditor INTEGER, bwavestyle INTEGER, signature TEXT, autosig INTEGER)')
if not db.execute('SELECT 1 FROM users WHERE loginname=?', (login,)).fetchone():
    salt = 'tallysalt1'
    db.execute('INSERT INTO users (loginname, password, salt, firstname, lastname, email, location,'
               'sec_level, last_on, time_left, cur_mail_conf, cur_mail_area, cur_file_sub,'
               'cur_file_dir, times_on, bwavepktno, archiver, protocol, nodemsgs, codepage,'
               'exteditor, bwavestyle, signature, autosig) VALUES (?,?,?,?,?,?,?,10,0,60,0,0,0,0,1,0,1,1,1,0,1,0,"",0)',
               (login, hashlib.sha256((password + salt).encode()).hexdigest(), salt, first, last,
                'ann@example.invalid', 'Testville'))
db.commit()
PY
}

# The recipe's three entries, paths replaced.
host_install_door() {
  recipe "magicka script" | socket_variant >"$DATA/tallybox.sh"
  chmod +x "$DATA/tallybox.sh"
  /usr/bin/python3 - "$BBS/config/doors.ini" "$(recipe "magicka doors.ini" | socket_variant)" <<'PY'
import re, sys
path, entry = sys.argv[1:]
s = open(path).read()
s = re.sub(r'(?ms)^\[Tallybox\].*?(?=^\[|\Z)', '', s).rstrip('\n') + '\n\n' + entry
open(path, 'w').write(s)
PY
  grep -q 'DATA Tallybox' "$BBS/menus/doors.mnu" ||
    { printf '\n\n'; recipe "magicka menu"; } >>"$BBS/menus/doors.mnu"
  rm -f "$BBS"/nodeinuse.*
}

host_start() {
  (cd "$BBS" && exec ./magicka config/bbs.ini) </dev/null >>"$SCRATCH/bbs.log" 2>&1 &
  SERVER_PIDS=$!
}

# Log in and open the door; the door's own steps follow.
host_login_steps() {
  cat <<EOS
expect Login:
send $SYSOP_LOGIN\r
expect Password:
send $SYSOP_PASS\r
expect quick login
send Y
sleep 3
send D
sleep 2
send T
EOS
}

RECIPE_PATHS="/home/bbs/magicka=$BBS"
# MAGICKA_IO=socket tries the recipe's socket mode: stdio = false, -LINESOCKET.
MAGICKA_IO=${MAGICKA_IO:-stdio}
socket_variant() {
  if [ "$MAGICKA_IO" = socket ]; then
    sed -e 's/ -LINESTDIO/ -LINESOCKET/' -e 's/^stdio = true$/stdio = false/'
  else
    cat
  fi
}

LINE_SWITCH_FILE=$DATA/tallybox.sh

# Standard I/O: after G Magicka's door menu again, the call goes on; on
# the caller's socket the door ends the call.
host_after_g_steps() {
  if [ "$MAGICKA_IO" = socket ]; then echo "closed"; else echo "expect Goodbye / Log Off"; fi
}

# Magicka's own fault: after a socket door ends the call it leaves the
# node marked in use, and the caller's next logon is refused ("You are
# already logged in").
host_between_calls() {
  [ "$MAGICKA_IO" = socket ] && rm -f "$BBS"/nodeinuse.*
  return 0
}
