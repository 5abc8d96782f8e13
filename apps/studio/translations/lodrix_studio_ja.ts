<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>studio::ConnectionDialog</name>
    <message>
        <location filename="../connection_dialog.cpp" line="30"/>
        <source>Connection</source>
        <translation>接続</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="32"/>
        <source>Serial devices and Com links:</source>
        <translation>シリアルデバイスと Com リンク:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>Device</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>Description</source>
        <translation>説明</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>USB id</source>
        <translation>USB ID</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>Linked as</source>
        <translation>リンク名</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>Answer</source>
        <translation>応答</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="47"/>
        <source>a device path, or empty for %1</source>
        <translation>デバイスのパス(空欄なら %1)</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="49"/>
        <source>Device:</source>
        <translation>デバイス:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="126"/>
        <source>Asking…</source>
        <translation>問い合わせ中…</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="60"/>
        <source>Meter:</source>
        <translation>メーター:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="97"/>
        <source>Probe</source>
        <translation>確認</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="113"/>
        <source> (missing)</source>
        <translation>(見つかりません)</translation>
    </message>
</context>
<context>
    <name>studio::PlotView</name>
    <message>
        <location filename="../plot_view.cpp" line="54"/>
        <source>Time</source>
        <translation>時刻</translation>
    </message>
    <message>
        <location filename="../plot_view.cpp" line="65"/>
        <source>No link</source>
        <translation>接続なし</translation>
    </message>
</context>
<context>
    <name>studio::StudioWindow</name>
    <message>
        <location filename="../studio_window.cpp" line="53"/>
        <source>voltage</source>
        <translation>電圧</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="54"/>
        <source>current</source>
        <translation>電流</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="55"/>
        <source>resistance</source>
        <translation>抵抗</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="56"/>
        <source>capacitance</source>
        <translation>静電容量</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="57"/>
        <source>frequency</source>
        <translation>周波数</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="58"/>
        <source>temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="59"/>
        <source>duty cycle</source>
        <translation>デューティ比</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="60"/>
        <source>percent</source>
        <translation>パーセント</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="61"/>
        <source>level</source>
        <translation>レベル</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="62"/>
        <source>diode</source>
        <translation>ダイオード</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="63"/>
        <source>continuity</source>
        <translation>導通</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="74"/>
        <source>Lodrix Studio</source>
        <translation>Lodrix Studio</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="76"/>
        <source>Record to</source>
        <translation>記録先</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="77"/>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV ファイル (*.csv);;すべてのファイル (*)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="98"/>
        <source>Capture</source>
        <translation>取込</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="110"/>
        <location filename="../studio_window.cpp" line="386"/>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="113"/>
        <source>Connection…</source>
        <translation>接続…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="117"/>
        <location filename="../studio_window.cpp" line="451"/>
        <source>Record…</source>
        <translation>記録…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="120"/>
        <source>With link journal</source>
        <translation>通信ログも記録</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="122"/>
        <source>Also record every byte of the link in a journal beside the CSV file</source>
        <translation>通信の全バイトを CSV ファイルの隣の通信ログにも記録します</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="125"/>
        <source>Pause plot</source>
        <translation>グラフを一時停止</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="128"/>
        <source>Clear plot</source>
        <translation>グラフを消去</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="130"/>
        <source>Reset statistics</source>
        <translation>統計をリセット</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="133"/>
        <source>Copy reading</source>
        <translation>測定値をコピー</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="145"/>
        <source>No reading yet</source>
        <translation>測定値はまだありません</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="196"/>
        <source>Function</source>
        <translation>機能</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="196"/>
        <source>Count</source>
        <translation>件数</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="196"/>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="196"/>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="197"/>
        <source>Mean</source>
        <translation>平均</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="197"/>
        <source>Std. dev.</source>
        <translation>標準偏差</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="197"/>
        <source>Over range</source>
        <translation>オーバーレンジ</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="378"/>
        <source>Recording stopped: writing the CSV file failed: %1</source>
        <translation>記録を停止しました: CSV ファイルに書き込めません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="308"/>
        <source>Line: %1</source>
        <translation>受信行: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="309"/>
        <source>Last reading: %1</source>
        <translation>最終測定: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="351"/>
        <source>%1; trying again every %2 s</source>
        <translation>%1 %2 秒ごとに再接続を試みます。</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="361"/>
        <source>Link back after %1 s</source>
        <translation>%1 秒後に接続が戻りました</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="367"/>
        <source>The meter on %1 has not answered for %2 s. Check that it is switched on, that its PC link (RS-232 output) is enabled, that the cable is plugged in at both ends, and that this is its port (Connection…).</source>
        <translation>%1 のメーターが %2 秒間応答しません。電源が入っているか、PC リンク(RS-232 出力)が有効か、ケーブルが両端で接続されているか、このポートで正しいか(接続…)を確認してください。</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="379"/>
        <source>Recording stopped: writing the journal failed: %1</source>
        <translation>記録を停止しました: 通信ログに書き込めません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="386"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="392"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="395"/>
        <source>Reconnecting every %1 s</source>
        <translation>%1 秒ごとに再接続中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="397"/>
        <source>Capturing</source>
        <translation>取込中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="399"/>
        <source>Stopped</source>
        <translation>停止中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="405"/>
        <source>replies %1 · time-outs %2 · dropped frames %3 · discarded bytes %4</source>
        <translation>応答 %1 · タイムアウト %2 · 破棄フレーム %3 · 破棄バイト %4</translation>
    </message>
    <message numerus="yes">
        <location filename="../studio_window.cpp" line="419"/>
        <source>Recording %1 · %n row(s) · %2</source>
        <translation>
            <numerusform>記録中 %1 · %n 行 · %2</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="431"/>
        <source>Cannot record: the CSV file and the link journal would be one file, %1</source>
        <translation>記録できません: CSV ファイルと通信ログが同じファイル %1 になります</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="434"/>
        <source>Cannot record: %1</source>
        <translation>記録できません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="439"/>
        <source>Stop recording</source>
        <translation>記録を停止</translation>
    </message>
</context>
</TS>
