#!/usr/bin/env bash
# The knowledge base on the command line: an agent's knowledge base is made, filled with replies, and
# searched the way the search bar searches it (text, question, pinyin, initials); then synchronised
# from the reference server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quorvin-kb quorvin-server -j"${QV_JOBS:-2}" >/dev/null
kb=build/tools/kb/quorvin-kb
demo=build/demo
rm -rf "$demo" && mkdir -p "$demo"
db="$demo/faq.db"

step() { printf '\n== %s\n' "$*"; }

step "an empty knowledge base: $db"
"$kb" create "$db"

step "categories and replies"
after=$("$kb" --db "$db" add-category 售前咨询)
sales=$("$kb" --db "$db" add-category 售后服务)
"$kb" --db "$db" add-answer "$after" "您好，客服小美为您服务，请问有什么可以帮您？" --question "你好 在吗" >/dev/null
"$kb" --db "$db" add-answer "$after" "亲，这款商品现货充足，今天下单明天就能发货哦。" --question "有货吗，什么时候发货" >/dev/null
"$kb" --db "$db" add-answer "$sales" "亲，退货请在订单页面点击申请售后，七天无理由退货。" --question "退货；怎么退" >/dev/null
"$kb" --db "$db" add-answer "$sales" "快递一般三到五天送达，偏远地区会稍慢一些，请您耐心等待。" --question "快递 多久到" >/dev/null
"$kb" --db "$db" list

for keyword in 退货 kf kuaidi zmt 发货; do
  step "search: $keyword"
  "$kb" --db "$db" search "$keyword"
done

step "pinyin of a reply"
"$kb" pinyin "您好，客服小美为您服务"

# The company's knowledge on the reference server, synchronised into a second agent's knowledge base.
server=build/server/quorvin-server
data="$demo/server"
step "the reference server: company acme, an administrator and an agent, a sample knowledge base"
"$server" --data "$data" add-company acme "Acme"
"$server" --data "$data" add-user admin@acme secret --admin
"$server" --data "$data" add-user alice@acme alice
"$server" --data "$data" load-sample admin@acme
"$server" --data "$data" --port 0 >"$demo/server.out" 2>"$demo/server.log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 50); do
  port=$(awk '/^listening on/{print $3}' "$demo/server.out" 2>/dev/null)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start"; cat "$demo/server.log"; exit 1; }
echo "listening on 127.0.0.1:$port"

alice="$demo/alice"
mkdir -p "$alice"
"$kb" create "$alice/faq.db"
printf '[CLIENT]\nclient=demo-client\n' >"$alice/client.dat"
step "alice logs in and synchronises (her conf.dat and image cache live beside faq.db)"
QUORVIN_SERVER_URL="http://127.0.0.1:$port" "$kb" --db "$alice/faq.db" sync --user alice@acme --password alice
"$kb" --db "$alice/faq.db" list

for keyword in th fahuo 等待; do
  step "alice searches: $keyword"
  "$kb" --db "$alice/faq.db" search "$keyword"
done

step "a wrong password is refused with the server's message"
QUORVIN_SERVER_URL="http://127.0.0.1:$port" "$kb" --db "$alice/faq.db" sync --user alice@acme --password wrong || true
