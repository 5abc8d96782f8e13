<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>wording</name>
    <message>
        <location filename="../messages.cpp" line="21"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="29"/>
        <source>no such device</source>
        <translation>デバイスがありません</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="31"/>
        <source>no such device. To use another device for this port, link it, e.g.: ln -s /dev/ttyUSB0 %1</source>
        <translation>デバイスがありません。このポートで別のデバイスを使うには、リンクを作ってください。例: ln -s /dev/ttyUSB0 %1</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="35"/>
        <source>no such device; %1 points to it. Plug in the adapter, or point the link at the right device.</source>
        <translation>デバイスがありません (%1 がこのデバイスを指しています)。アダプターを差し込むか、リンクを正しいデバイスに向けてください。</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="39"/>
        <source>permission denied. Add your user to the dialout group (sudo usermod -aG dialout $USER), then log out and in again.</source>
        <translation>アクセスが許可されていません。ユーザーを dialout グループに追加し (sudo usermod -aG dialout $USER)、ログインし直してください。</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="43"/>
        <source>the port is in use by another program. Close that program or choose another port.</source>
        <translation>ポートは別のプログラムが使用中です。そのプログラムを終了するか、別のポートを選んでください。</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="47"/>
        <source>the device does not respond; there may be no serial port hardware behind it. Choose another port.</source>
        <translation>デバイスが応答しません。シリアルポートのハードウェアがない可能性があります。別のポートを選んでください。</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="51"/>
        <source>the device went away (adapter unplugged or the other side closed); the port has been closed.</source>
        <translation>デバイスが切断されました (アダプターが抜かれたか、相手側が閉じられました)。ポートを閉じました。</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="55"/>
        <source>the port is not open.</source>
        <translation>ポートが開いていません。</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="57"/>
        <source>sending failed.</source>
        <translation>送信できませんでした。</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="63"/>
        <source>the port cannot be used.</source>
        <translation>ポートを使用できません。</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="67"/>
        <source> (%1)</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="74"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="84"/>
        <source>The decoder %1 failed: %2</source>
        <translation>デコーダー %1 が失敗しました: %2</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="103"/>
        <source>%1: cannot open: %2</source>
        <translation>%1: 開けません: %2</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="106"/>
        <source>%1: no answer</source>
        <translation>%1: 応答なし</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="108"/>
        <source>%1: answers like a meter (14-byte reply)</source>
        <translation>%1: メーターとして応答 (14 バイトの応答)</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="110"/>
        <source>%1: answers like a meter (22-byte reply)</source>
        <translation>%1: メーターとして応答 (22 バイトの応答)</translation>
    </message>
    <message>
        <location filename="../messages.cpp" line="117"/>
        <source>%1: %2 bytes, not a meter reply: %3</source>
        <translation>%1: %2 バイト、メーターの応答ではありません: %3</translation>
    </message>
</context>
</TS>
