# shellcheck shell=bash
# A throw-away PgBouncer in front of a test cluster, pooling transactions as
# sites with many terminals run it. Sourced after cluster.sh, never run
# directly. Layout of a pooler directory DIR:
#   DIR/pgbouncer.ini   its settings
#   DIR/userlist.txt    the users' SCRAM secrets, copied from the server
#   DIR/pgbouncer.log   its log
#   DIR/pgbouncer.pid   its process id, while it runs
# It runs as the user owning the cluster, since pgbouncer refuses root. It
# has its own settings, port, log and process id, so Debian's system-wide
# pgbouncer service (/etc/pgbouncer) neither matters nor notices.

PGBOUNCER=${PGBOUNCER:-/usr/sbin/pgbouncer}

# pooler_installed : true when pgbouncer is there to start; says what to
# install otherwise.
pooler_installed() {
    [ -x "$PGBOUNCER" ] && return 0
    echo "error: $PGBOUNCER not found: install Debian's pgbouncer package (scripts/test does)" >&2
    return 1
}

# _pooler_running PID : true while PID is a live pgbouncer (a process id may
# have been reused; a zombie has exited).
_pooler_running() {
    local pid=$1 stat
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = pgbouncer ] || return 1
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
    # The state letter follows the parenthesised command name.
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# _pooler_userlist CLUSTER_DIR CLUSTER_PORT USER : the auth_file line of
# USER: its SCRAM secret exactly as the server stores it, so that pgbouncer
# checks the client's password and then logs in to the server with the
# client's own proof, never holding the password itself.
_pooler_userlist() {
    local secret
    secret=$(cluster_psql "$1" "$2" -d postgres -At -v user="$3" \
        <<<"select rolpassword from pg_authid where rolname = :'user'") || return 1
    case $secret in
        SCRAM-SHA-256\$*) printf '"%s" "%s"\n' "$3" "$secret" ;;
        *)
            echo "error: role $3 has no SCRAM-SHA-256 password on the server" >&2
            return 1
            ;;
    esac
}

# pooler_start DIR PORT CLUSTER_DIR CLUSTER_PORT USER PASSWORD [POOL_SIZE] :
# start pgbouncer on 127.0.0.1:PORT in front of the cluster listening on
# CLUSTER_PORT, taking any database name, for USER, who may also read its
# admin console (SHOW …), with at most POOL_SIZE server connections (2) per
# database. Returns once USER, with PASSWORD, has run a statement on the
# server through it.
pooler_start() {
    local dir=$1 port=$2 cluster_dir=$3 cluster_port=$4 user=$5 password=$6 pool_size=${7:-2} pid='' out

    mkdir -p "$dir"
    chmod 700 "$dir"
    (umask 077 && _pooler_userlist "$cluster_dir" "$cluster_port" "$user" >"$dir/userlist.txt") || return 1
    cat >"$dir/pgbouncer.ini" <<INI
; throw-away test pooler
[databases]
; tests create databases on the fly: every name goes to the server as it is
* = host=127.0.0.1 port=$cluster_port

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
; TCP only: a pooler that cannot take its port then exits, rather than living
; on its socket alone
unix_socket_dir =
pool_mode = transaction
auth_type = scram-sha-256
auth_file = $dir/userlist.txt
stats_users = $user
; per database; tests run one or two at a time, each on databases of its
; own, and ask for 2
default_pool_size = $pool_size
; each terminal holds two client connections (the screen's and the scan
; sender's) while its scanning screen is open; the benchmark opens 50
max_client_conn = 200
; 2 logs each parameter the pooler sets on a server connection for a client
verbose = ${POOLER_VERBOSE:-0}
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres: "$dir"
    fi

    if ! out=$(_as_pg "$PGBOUNCER" -d "$dir/pgbouncer.ini" 2>&1); then
        echo "error: pgbouncer failed to start in $dir (port $port):" >&2
        echo "$out" >&2
        return 1
    fi
    # The daemon writes its process id once it listens, and exits instead
    # when it cannot.
    for _ in $(seq 100); do
        pid=$(cat "$dir/pgbouncer.pid" 2>/dev/null) && _pooler_running "$pid" && break
        pid=''
        grep -q FATAL "$dir/pgbouncer.log" 2>/dev/null && break
        sleep 0.1
    done
    if [ -z "$pid" ]; then
        out="it is not running"
    elif out=$(_pg_clean PGPASSWORD="$password" "$PG_BIN/psql" -h 127.0.0.1 -p "$port" \
        -U "$user" -d postgres -X -q -At -c 'select 1' 2>&1); then
        return 0
    fi
    echo "error: pgbouncer in $dir (port $port) passes no connection through: $out; its log:" >&2
    tail -n 20 "$dir/pgbouncer.log" >&2 || true
    return 1
}

# _pooler_pids DIR : the live pgbouncer processes running DIR's settings,
# found by their command line rather than the process id file, so that a
# start interrupted before the daemon wrote that file leaves nothing behind.
_pooler_pids() {
    local files file pid
    # Processes come and go while grep reads: its status says nothing.
    files=$(grep -lzxF -- "$1/pgbouncer.ini" /proc/[0-9]*/cmdline 2>/dev/null) || true
    while read -r file; do
        pid=${file#/proc/}
        pid=${pid%/cmdline}
        if [ -n "$pid" ] && _pooler_running "$pid"; then echo "$pid"; fi
    done <<<"$files"
}

# pooler_stop DIR : stop the pooler at once, dropping its connections; fine if
# it is not running.
pooler_stop() {
    local pids
    pids=$(_pooler_pids "$1")
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086  # one process id per word
    kill -TERM $pids 2>/dev/null || true
    for _ in $(seq 50); do
        pids=$(_pooler_pids "$1")
        [ -n "$pids" ] || return 0
        sleep 0.1
    done
    # shellcheck disable=SC2086  # one process id per word
    kill -KILL $pids 2>/dev/null || true
}
