<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>studio::ConnectionDialog</name>
    <message>
        <location filename="../connection_dialog.cpp" line="29"/>
        <source>Connection</source>
        <translation>接続</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="31"/>
        <source>Serial devices and Com links:</source>
        <translation>シリアルデバイスと Com リンク:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="35"/>
        <source>Device</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="35"/>
        <source>Description</source>
        <translation>説明</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="35"/>
        <source>USB id</source>
        <translation>USB ID</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="35"/>
        <source>Linked as</source>
        <translation>リンク名</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="35"/>
        <source>Answer</source>
        <translation>応答</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="46"/>
        <source>a device path, or empty for %1</source>
        <translation>デバイスのパス(空欄なら %1)</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="48"/>
        <source>Device:</source>
        <translation>デバイス:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="51"/>
        <source>VX-90</source>
        <translation>VX-90</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="52"/>
        <source>VX-10 / VX-11 / VX-12M</source>
        <translation>VX-10 / VX-11 / VX-12M</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="55"/>
        <source>Meter:</source>
        <translation>メーター:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="92"/>
        <source>Probe</source>
        <translation>確認</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="108"/>
        <source> (missing)</source>
        <translation>(見つかりません)</translation>
    </message>
</context>
<context>
    <name>studio::PlotView</name>
    <message>
        <location filename="../plot_view.cpp" line="36"/>
        <source>Time</source>
        <translation>時刻</translation>
    </message>
    <message>
        <location filename="../plot_view.cpp" line="46"/>
        <source>No link</source>
        <translation>接続なし</translation>
    </message>
</context>
<context>
    <name>studio::StudioWindow</name>
    <message>
        <location filename="../studio_window.cpp" line="50"/>
        <source>voltage</source>
        <translation>電圧</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="51"/>
        <source>current</source>
        <translation>電流</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="52"/>
        <source>resistance</source>
        <translation>抵抗</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="53"/>
        <source>capacitance</source>
        <translation>静電容量</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="54"/>
        <source>frequency</source>
        <translation>周波数</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="55"/>
        <source>temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="56"/>
        <source>duty cycle</source>
        <translation>デューティ比</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="57"/>
        <source>percent</source>
        <translation>パーセント</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="58"/>
        <source>level</source>
        <translation>レベル</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="59"/>
        <source>diode</source>
        <translation>ダイオード</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="60"/>
        <source>continuity</source>
        <translation>導通</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="70"/>
        <source>Lodrix Studio</source>
        <translation>Lodrix Studio</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="72"/>
        <source>Record to</source>
        <translation>記録先</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="73"/>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV ファイル (*.csv);;すべてのファイル (*)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="96"/>
        <source>Capture</source>
        <translation>取込</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="108"/>
        <location filename="../studio_window.cpp" line="431"/>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="111"/>
        <source>Connection…</source>
        <translation>接続…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="115"/>
        <location filename="../studio_window.cpp" line="496"/>
        <source>Record…</source>
        <translation>記録…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="118"/>
        <source>With link journal</source>
        <translation>通信ログも記録</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="120"/>
        <source>Also record every byte of the link in a journal beside the CSV file</source>
        <translation>通信の全バイトを CSV ファイルの隣の通信ログにも記録します</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="123"/>
        <source>Pause plot</source>
        <translation>グラフを一時停止</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="126"/>
        <source>Clear plot</source>
        <translation>グラフを消去</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="128"/>
        <source>Reset statistics</source>
        <translation>統計をリセット</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="131"/>
        <source>Copy reading</source>
        <translation>測定値をコピー</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="143"/>
        <source>No reading yet</source>
        <translation>測定値はまだありません</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="194"/>
        <source>Function</source>
        <translation>機能</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="194"/>
        <source>Count</source>
        <translation>件数</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="194"/>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="194"/>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="195"/>
        <source>Mean</source>
        <translation>平均</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="195"/>
        <source>Std. dev.</source>
        <translation>標準偏差</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="195"/>
        <source>Over range</source>
        <translation>オーバーレンジ</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="300"/>
        <source>Recording stopped: writing the CSV file failed: %1</source>
        <translation>記録を停止しました: CSV ファイルに書き込めません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="334"/>
        <source>Line: %1</source>
        <translation>受信行: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="335"/>
        <source>Last reading: %1</source>
        <translation>最終測定: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="383"/>
        <source>%1; trying again every %2 s</source>
        <translation>%1。%2 秒ごとに再接続を試みます</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="396"/>
        <source>Link back after %1 s</source>
        <translation>%1 秒後に接続が戻りました</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="405"/>
        <source>The meter on %1 has not answered for %2 s. Check that it is switched on, that its PC link (RS-232 output) is enabled, that the cable is plugged in at both ends, and that this is its port (Connection…).</source>
        <translation>%1 のメーターが %2 秒間応答しません。電源が入っているか、PC リンク(RS-232 出力)が有効か、ケーブルが両端で接続されているか、このポートで正しいか(接続…)を確認してください。</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="422"/>
        <source>Recording stopped: writing the journal failed: %1</source>
        <translation>記録を停止しました: 通信ログに書き込めません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="431"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="437"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="440"/>
        <source>Reconnecting every %1 s</source>
        <translation>%1 秒ごとに再接続中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="442"/>
        <source>Capturing</source>
        <translation>取込中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="444"/>
        <source>Stopped</source>
        <translation>停止中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="450"/>
        <source>replies %1 · time-outs %2 · dropped frames %3 · discarded bytes %4</source>
        <translation>応答 %1 · タイムアウト %2 · 破棄フレーム %3 · 破棄バイト %4</translation>
    </message>
    <message numerus="yes">
        <location filename="../studio_window.cpp" line="462"/>
        <source>Recording %1 · %n row(s) · %2</source>
        <translation>
            <numerusform>記録中 %1 · %n 行 · %2</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="474"/>
        <source>Cannot record: %1</source>
        <translation>記録できません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="481"/>
        <source>Stop recording</source>
        <translation>記録を停止</translation>
    </message>
</context>
</TS>
